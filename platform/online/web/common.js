"use strict";

const $ = (id) => document.getElementById(id);
const query = new URLSearchParams(location.search);
const EXTENSIONS = { flow: ".skm", mind: ".skf" };

function showStatus(text, failed = false) {
  $("status").textContent = text;
  $("status").classList.toggle("failed", failed);
}

/** Runs an action of the user, and shows why it failed if it does. */
function reporting(action) {
  return async (...args) => {
    try {
      await action(...args);
    } catch (error) {
      showStatus(error.message, true);
    }
  };
}

/** Throws for an answer that tells of a failure. Many methods answer nothing. */
function checked(answer) {
  if (answer?.result && !["ok", "cancel", "canceled"].includes(answer.result)) {
    const { description, reason, errormsg, msg, message } = answer;
    throw new Error(description || reason || errormsg || msg || message || "That did not work.");
  }
  return answer;
}

async function ask(method, args = {}) {
  return checked(await vireo.call(method, args));
}

async function post(path, body, options = {}) {
  const response = await fetch(path, { method: "POST", body: JSON.stringify(body), ...options }).catch(() => {
    throw new Error("The service cannot be reached.");
  });
  if (!response.ok) checked(await response.json());
  return response;
}

function listen(eventName, handler) {
  window[eventName] = handler;
  return ask("common.event.addEventListener", { eventName, handler: eventName });
}
