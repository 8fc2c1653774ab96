"use strict";

let presentation;

function showBusy(busy) {
  $("convert").disabled = busy;
  $("progress").hidden = !busy;
  $("progress").removeAttribute("value");
}

async function closeDialog() {
  await ask("cancelDownload");
  await ask("closeDialog");
}

async function convert() {
  const { data } = await ask("selectSaveFilePath", { name: "presentation.pptx" });
  if (data.errorCode === "1") return; // The user has cancelled.
  checked(data);
  showBusy(true);
  showStatus("Creating the presentation…");
  await ask("openTemplate", { url: presentation.url });
}

window.closeWindowBtnClicked = closeDialog;
window.openTemplateStatus = closeDialog;
window.downloadProgress = ({ data }) => ($("progress").value = data.progress);
window.downloadSuccess = ({ data }) => showStatus(`Saved as ${data.savedPath}`);
window.downloadError = ({ data }) => {
  showBusy(false);
  showStatus(`The presentation could not be saved (error ${data.errorCode}).`, true);
};

$("title-bar").onmousedown = () => ask("dragDialog");
$("cancel").onclick = closeDialog;
$("convert").onclick = reporting(convert);

reporting(async () => {
  const { data } = await ask("getMindConvertPptInfo");
  const body = { encrypted_session: data.encryted_session, file_id: data.file_id, group_id: data.group_id };
  presentation = await (await post("convert", body)).json();
  for (const title of presentation.slides)
    $("slides").append(Object.assign(document.createElement("li"), { textContent: title }));
  showStatus("A title slide, and one slide for each main branch.");
  showBusy(false);
})().then(() => ask("webLoadFinish"));
