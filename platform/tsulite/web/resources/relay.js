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
    const address = `${crypto.getRandomValues(new Uint32Array(2)).join("-")} `;

    const {object, inbox: property, outbox: signal} = channel;
    const send = message => transport.send(JSON.stringify(message));
    const post = text => send({type: SetProperty, object, property, value: address + text});

    // The worlds share a detached node, whose text is the message. A new event for each message
    // would need a wrapper in each world, which is slower.
    const port = new Text();
    const delivery = new Event("delivery");

    transport.onmessage = ({data}) => {
        const {type, args} = JSON.parse(data);
        if (type === Signal && args?.[0].startsWith(address)) {
            port.data = args[0].slice(address.length);
            port.dispatchEvent(delivery);
        }
    };
    port.addEventListener("call", () => {
        // Number 0 is the announcement, which only this script may make.
        const text = port.data;
        if (/^[1-9]\d{0,8} /.test(text))
            post(text);
    });

    // Either script may be the first to run.
    const offerPort = () => dispatchEvent(new FocusEvent("vireo-port", {relatedTarget: port}));
    window.addEventListener("vireo-port-wanted", offerPort);
    offerPort();

    send({type: ConnectToSignal, object, signal});
    post(`0 ${self.origin}`);
})
