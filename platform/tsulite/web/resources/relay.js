// Carries messages between vireo.js and KxScriptChannel. It runs in a world of its own, the only one
// that has the transport, so the page can neither forge its origin nor see what is meant for another
// document.
//
// It writes QWebChannel's messages itself. The stock client begins with a handshake, and the page
// could finish loading before that does.
(channel => {
    "use strict";

    const Signal = 1;
    const ConnectToSignal = 7;
    const SetProperty = 9;

    const transport = qt.webChannelTransport;
    const sender = {
        document: crypto.getRandomValues(new Uint32Array(4)).join("-"),
        origin: self.origin,
    };

    const send = message => transport.send(JSON.stringify({object: channel.object, ...message}));
    const post = call => send({type: SetProperty, property: channel.inbox, value: {...sender, call}});

    transport.onmessage = ({data}) => {
        const {type, args} = JSON.parse(data);
        if (type === Signal && args?.[0] === sender.document)
            window.dispatchEvent(new CustomEvent("vireo-delivery", {detail: args[1]}));
    };
    window.addEventListener("vireo-call", ({detail}) => {
        if (typeof detail === "string")
            post(detail);
    });

    send({type: ConnectToSignal, signal: channel.outbox});
    post("");
})
