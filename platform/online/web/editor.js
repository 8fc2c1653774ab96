"use strict";

const fileId = query.get("file_id");
const api = `/api/v3/editor/sketchery/${encodeURIComponent(fileId)}`;
const HINTS = {
  flow: "Write one arrow to a line: Start -> End. A step that ends in ? is a decision.",
  mind: "Write one topic to a line, and indent it below its parent.",
};
let diagram;
let saving = Promise.resolve();
let drawing = false;
let exportedFile;

/** Every change leaves at once, since the tab may close at any moment. The time keeps them in order. */
function save() {
  diagram.mtime = Math.max(Date.now(), diagram.mtime + 1);
  const body = { text: $("text").value, mtime: diagram.mtime };
  // A request that outlives its page counts against an allowance of 64 KiB until its answer is read.
  saving = post(`${api}/content`, body, { keepalive: true })
    .catch(() => post(`${api}/content`, body))
    .then((response) => response.text())
    .catch((error) => Promise.reject(new Error(`The text is not saved. ${error.message}`)));
  return saving;
}

/** The drive must have the text before it exports or converts it. */
function saved() {
  return saving.catch(save);
}

async function draw() {
  if (drawing) return;
  drawing = true;
  try {
    for (let text; text !== $("text").value; ) {
      text = $("text").value;
      const response = await post("/api/v3/editor/sketchery/picture", { type: diagram.type, text });
      const picture = await response.blob();
      URL.revokeObjectURL($("picture").src);
      $("picture").src = URL.createObjectURL(picture);
    }
  } finally {
    drawing = false;
  }
}

function showName(name) {
  $("name").value = document.title = diagram.name = name;
  return ask("webFileReady", { fileId, groupId: query.get("group_id"), fileName: name });
}

/** Asked for each time, since another tab or the file dialog may have changed it. */
async function showFolder() {
  const { defaultpath } = await ask("getDownloadDefaultPath", { type: diagram.type });
  $("folder").textContent = `Exports go to ${defaultpath}`;
  return defaultpath;
}

function fileNameOfDiagram() {
  return diagram.name.replace(/[\\/:*?"<>|]/g, "_");
}

function showExporting(running) {
  $("export").hidden = running;
  $("cancel-export").hidden = !running;
}

async function rename() {
  const name = $("name").value.trim();
  $("name").value = diagram.name;
  if (!name || name === diagram.name) return;
  const answer = await ask("rename", { fileid: fileId, fname: name + EXTENSIONS[diagram.type] });
  if (!answer) return; // A later call has taken its place.
  showStatus("Renamed");
  await showName(answer.newname);
}

async function exportDiagram() {
  await saved();
  const format = $("format").value;
  const path = `${await showFolder()}/${fileNameOfDiagram()}.${format}`;
  showExporting(true);
  showStatus("Exporting…");
  const refusal = await vireo.call("downloadOptimized", {
    url: `${location.origin}${api}/export.${format}?ticket=${diagram.exportTicket}`,
    savefilename: encodeURIComponent(path),
    replace: false,
    callback: "onExported",
  });
  if (refusal) onExported(refusal);
}

window.onExported = reporting((answer) => {
  showExporting(false);
  if (answer.reason?.includes("write file failed"))
    throw new Error("The export could not be written. Choose another folder.");
  if (checked(answer).result === "canceled") return showStatus("The export was cancelled.");
  exportedFile = answer.path;
  $("open-export").disabled = false;
  showStatus(`Exported to ${answer.path}`);
});

async function upload() {
  const choice = await ask("showFileDialog", {
    isOpenDlg: true, title: "Upload to the AI hub", filters: "All files (*)",
    type: diagram.type, allowMultiSel: false,
  });
  if (choice.result !== "ok") return;
  await showFolder();
  showStatus("Uploading…");
  await ask("uploadLocalFile", { localPath: choice.data.local[0].path, sizeLimit: 512, callback: "onUploaded" });
}

window.onUploaded = reporting((answer) => showStatus(`Uploaded as ${checked(answer).uploadFileId}`));

async function createShortcut() {
  const desktop = (await ask("getDownloadDefaultPath")).defaultpath; // No type, no remembered folder.
  const name = `${desktop}/${fileNameOfDiagram()}`;
  if (await ask("createShortcut", { fileid: fileId, type: diagram.type, name }))
    showStatus("The shortcut was created.");
}

window.onMenuItemTriggered = ({ id }) => {
  if (id === "DS_Rename") $("name").select();
  else showStatus("Use “Copy link” in the tab’s menu to share this diagram.");
};

async function showReferences() {
  await ask("getKwebaireferenceStatus");
  const { x, y } = await ask("getWebviewTopLeft");
  await ask("runKwebaireference", {
    component: "sketchery", entry: "toolbar", fileType: diagram.type, fileSymbol: fileId,
    placement: 1, entryPointX: x, entryPointY: y, isShow: true,
  });
}

const ACTIONS = {
  "export": exportDiagram,
  "cancel-export": () => ask("cancelDownloadTask"),
  "choose-folder": () => ask("selectDownloadDirPath", { type: diagram.type }).then(showFolder),
  "open-export": () => ask("openLocalFile", { filename: encodeURIComponent(exportedFile) }),
  "convert": () => saved().then(() => ask("openConvertToPptDlg", { params: { sceneEntry: "toolbar" } })),
  "shortcut": createShortcut,
  "upload": upload,
  "ai-reference": showReferences,
  "ai-report": () => ask("openReportDialog", {
    scene: "diagram", biz_type: "QUELM", comp: "sketchery", ai_type: diagram.type,
    open_position: "toolbar", function_code: "diagram", sessionId: `file-${fileId}`, cloud_file_id: fileId,
    content: { id: fileId, input: diagram.name, output: $("text").value },
  }),
  "ai-settings": () => ask("showAISettingWidget", { component: "sketchery", pos: "toolbar" }),
  "cloud-docs": () => ask("openCloudDocsPage"),
  "store": () => ask("openFabelPage", { action: "templates", params: { type: diagram.type } }),
  "feedback": () => ask("openFeedback", { productId: "1", productName: "Sketchery", appName: "sketchery" }),
};

function connectControls() {
  for (const [id, action] of Object.entries(ACTIONS)) $(id).onclick = reporting(action);
  document.onclick = (event) => event.target === $("more-button") || ($("more").open = false);
  document.onkeydown = (event) => {
    if (event.key !== "Escape") return;
    $("more").open = false;
    $("name").value = diagram.name;
  };
  window.onfocus = reporting(showFolder);
  $("name").onchange = reporting(rename);
  $("text").oninput = reporting(async () => {
    const request = save();
    await Promise.all([request, draw()]);
    if (request === saving) showStatus("Saved");
  });
  $("text").onkeydown = (event) => {
    if (event.key !== "Tab" || event.shiftKey) return;
    event.preventDefault();
    document.execCommand("insertText", false, "  ");
  };
}

reporting(async () => {
  ask("querySupportInterface");
  const login = vireo.call("sketcheryCheckLogined");
  diagram = checked(await (await fetch(`${api}/content`)).json());
  $("name").value = diagram.name;
  $("text").value = diagram.text;
  $("convert").hidden = diagram.type !== "mind";
  showStatus(HINTS[diagram.type]);
  const picture = draw();

  await showFolder();
  await login; // The converter needs the session that this hands to the tab.
  connectControls();
  $("text").disabled = false;
  $("text").focus();

  ask("addToRecentFiles", { fileid: fileId, title: diagram.name, type: diagram.type });
  ask("onMenuItemDataReady", {
    DS_CopyLink: { text: "Copy link", isVisible: true },
    DS_Rename: { text: "Rename", isVisible: true, isNeedActive: true },
    DS_SendToMyDevice: { text: "Send to my device", isVisible: true },
  });
  await Promise.all([showName(diagram.name), picture]);
})();
