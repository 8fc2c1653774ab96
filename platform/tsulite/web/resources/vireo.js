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

    const calling = new Event("call");
    let port;

    window.addEventListener("vireo-port", event => {
        port = event.relatedTarget;
        port.addEventListener("delivery", () => {
            const [kind, target, value] = JSON.parse(port.data);
            receivers[kind](target, value);
        });
    }, {once: true});
    window.dispatchEvent(new Event("vireo-port-wanted"));

    function call(name, args) {
        return new Promise((resolve, reject) => {
            const id = ++lastId;
            port.data = `${id} ${JSON.stringify([String(name), args])}`;
            pending.set(id, {resolve, reject});
            port.dispatchEvent(calling);
        });
    }

    Object.defineProperty(window, "vireo", {value: Object.freeze({call}), enumerable: true});
})();
