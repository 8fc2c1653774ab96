"use strict";

// A list is sent here when the account changes, and can tell of that better itself.
if (sessionStorage.listAddress) location.replace(sessionStorage.listAddress);

$("close").onclick = () => ask("closeDialog");
$("sign-in").onclick = () => ask("common.account.login");
vireo.call("sketcheryCheckLogined").then((user) => {
  if (!user || user.logined) return;
  showStatus("You are signed out.");
  $("sign-in").hidden = false;
});
