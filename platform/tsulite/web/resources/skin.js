// Names the skin on the root element, as soon as there is one.
(skin => {
    "use strict";

    const mark = () => document.documentElement?.setAttribute("data-skin", skin);
    mark();
    if (!document.documentElement) {
        new MutationObserver((records, observer) => {
            mark();
            if (document.documentElement)
                observer.disconnect();
        }).observe(document, {childList: true});
    }
})
