"use strict";

for (const [name, value] of query) {
  $("fields").append(
    Object.assign(document.createElement("dt"), { textContent: name }),
    Object.assign(document.createElement("dd"), { textContent: value }));
}
