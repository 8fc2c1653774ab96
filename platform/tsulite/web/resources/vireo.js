// The page's side of script calls. It runs in the page's own world, so nothing here is trusted:
// relay.js carries its messages and vouches for their origin.
(() => {
    "use strict";

    const pending = new Map();
    let lastId = 0;

    function settle(id, outcome, value) {
        const promise = pending.get(id);
        pending.delete(id);
        promise?.[outcome](value);
    }

    const receivers = {
        answer: (id, answer) => settle(id, "resolve", answer),
        reject: (id, reason) => settle(id, "reject", new Error(reason)),
        callback(name, json) {
            if (typeof window[name] === "function")
                window[name](json === "" ? null : JSON.parse(json));
        },
    };

    window.addEventListener("vireo-delivery", event => {
        const [kind, target, value] = JSON.parse(event.detail);
        receivers[kind](target, value);
    });

    function call(name, args) {
        return new Promise((resolve, reject) => {
            const id = ++lastId;
            const detail = `${id} ${JSON.stringify([String(name), args])}`;
            pending.set(id, {resolve, reject});
            window.dispatchEvent(new CustomEvent("vireo-call", {detail}));
        });
    }

    Object.defineProperty(window, "vireo", {value: Object.freeze({call}), enumerable: true});
})();
