"use strict";

const type = location.pathname.endsWith("mind") ? "mind" : "flow";
const { heading, noun, page } = {
  flow: { heading: "Flowcharts", noun: "flowchart", page: "pageSketchery_Flow" },
  mind: { heading: "Mind maps", noun: "mind map", page: "pageSketchery_Mind" },
}[type];
let shownFiles = null;
let laterRefreshes = [];

/** The second half of a double click neither creates another diagram nor confirms a deletion. */
const isRepeat = (click) => click.detail > 1;

function cardOf(file) {
  const card = $("card").content.firstElementChild.cloneNode(true);
  card.id = `file-${file.id}`;
  card.querySelector(".name").textContent = file.fname.replace(/\.sk[mf]$/, "");
  card.querySelector(".date").textContent =
    new Date(file.mtime).toLocaleString("en-GB", { dateStyle: "medium", timeStyle: "short" });
  if (file.thumbnail) {
    const preview = card.querySelector(".preview");
    preview.classList.add("drawn");
    preview.replaceChildren(Object.assign(new Image(), { src: file.thumbnail, alt: "" }));
  }

  card.onclick = reporting(() =>
    ask("common.util.innerOpenUrl", { url: `plugin://${page}?${file.id}&${file.groupid}` }));
  card.onkeydown = (event) => event.key === "Enter" && event.target === card && card.click();

  const remove = card.querySelector(".delete");
  const arm = (armed) => {
    remove.classList.toggle("armed", armed);
    remove.textContent = armed ? "Really delete?" : "Delete";
  };
  card.onmouseleave = remove.onblur = () => arm(false);
  remove.onclick = reporting(async (event) => {
    event.stopPropagation();
    if (isRepeat(event) || !remove.classList.contains("armed")) return arm(true);
    await ask("del", { fileid: String(file.id) });
    await refresh();
  });
  return card;
}

async function refresh() {
  if ($("signed-in").hidden) return;
  const answer = await ask("getFiles", { from: "0", count: "1000" });
  if (!answer) return; // A later call has taken its place.
  const files = answer.files.filter((file) => file.fname.endsWith(".skm") === (type === "flow"));
  showStatus(files.length ? "" : `You have no ${noun} yet.`);
  if (JSON.stringify(files) === shownFiles) return;
  shownFiles = JSON.stringify(files);
  $("files").replaceChildren(...files.map(cardOf));
}

/** The thumbnail of a diagram whose tab has just closed arrives a moment later. */
function refreshForAWhile() {
  laterRefreshes.forEach(clearTimeout);
  laterRefreshes = [0, 500, 1500, 4000, 10000, 30000].map((delay) => setTimeout(reporting(refresh), delay));
}

async function showAccount() {
  const user = await vireo.call("sketcheryCheckLogined");
  if (!user) return;
  $("signed-in").hidden = !user.logined;
  $("signed-out").hidden = user.logined;
  $("user").textContent = `Signed in as ${user.nickname}`;
  await refresh();
}

async function create(method, name, args = {}) {
  const answer = await ask(method, { name: name + EXTENSIONS[type], ...args });
  if (answer && !answer.file_id) throw new Error(`The ${noun} could not be created.`);
}

$("heading").textContent = document.title = heading;
$("create").textContent = `New ${noun}`;
$("create").onclick = reporting((event) => isRepeat(event) || create("newFile", `Untitled ${noun}`));
$("sign-in").onclick = () => ask("common.account.login");
$("import").onclick = () => $("import-file").click();
$("import-file").onchange = reporting(async () => {
  const [file] = $("import-file").files;
  $("import-file").value = "";
  const text = await file.text();
  if (text.includes("\0")) throw new Error("Only a text file can be imported.");
  const upload = await post("/api/v3/editor/sketchery/imports", { text });
  await create("importFile", file.name.replace(/\.[^.]*$/, ""), { def_temp_id: (await upload.json()).id });
});

sessionStorage.listAddress = location.href;
listen("onAccountChanged", reporting(showAccount));
listen("onVireoNewDocsTabClicked", refreshForAWhile);
reporting(showAccount)().then(() => ask("querySupportInterface"));
