// Page script of the EPUB reader: the functions the reader calls in every page, and the
// messages by which the page answers. A message is a navigation to
// "kaviro-book://message/<scheme>/<content>", which the web view hands to the reader as
// "<scheme>:///<content>" and never loads.
"use strict";

// --- Display classes on <html> ---------------------------------------------------------

function setHtmlClass(prefix, name) {
    var html = document.documentElement;
    html.className = html.className
        .split(" ")
        .filter(function (c) { return c && c.indexOf(prefix) !== 0; })
        .concat(name ? [name] : [])
        .join(" ");
}

function nightMode(enable) {
    setHtmlClass("nightMode", enable ? "nightMode" : "");
}

var fontNames = ["andada", "lato", "lora", "raleway"];

function setFontName(name) {
    keepingReadingPlace(function () {
        var html = document.documentElement;
        html.className = html.className
            .split(" ")
            .filter(function (c) { return c && fontNames.indexOf(c) < 0; })
            .concat([name])
            .join(" ");
    });
}

function setFontSize(name) {
    keepingReadingPlace(function () { setHtmlClass("textSize", name); });
}

function setMediaOverlayStyle(name) {
    setHtmlClass("mediaOverlayStyle", name);
}

function setMediaOverlayStyleColors(color, highlightColor) {
    var style = document.documentElement.style;
    style.setProperty("--media-overlay-color", color);
    style.setProperty("--media-overlay-highlight-color", highlightColor);
}

// --- Page layout along the reading direction ----------------------------------------------
// In horizontal reading the chapter is laid out in columns one view wide, side by side (the
// style sheet's rules for html[data-page-direction]), and read one view at a time. The place
// read is the text at the start of the view; a reflow (another view size, font or text size)
// shows the view that holds that text again (or, without text there, the view at the same
// share of the chapter).

var pageLayout = { horizontal: false, anchor: null, share: 0, width: 0 };

// A right-to-left book read sideways: its first column is at the right and the page scrolls
// from its right end (window.scrollX is 0 there and negative leftwards).
function pageFromRight() {
    return pageLayout.horizontal &&
        document.documentElement.getAttribute("data-page-direction") === "horizontal-rtl";
}

// The view (counted from the chapter's first) that shows the page's x coordinate `x`.
function viewAt(x) {
    var index = Math.floor(x / window.innerWidth);
    return pageFromRight() ? -index : index;
}

function pageShare() {
    var width = document.documentElement.scrollWidth;
    return width > 0 ? Math.abs(window.scrollX) / width : 0;
}

function readingPlace() {
    var inset = 4;
    var x = pageFromRight() ? window.innerWidth - inset - 16 : inset + 16; // where a line starts
    var range = document.caretRangeFromPoint ? document.caretRangeFromPoint(x, inset + 16) : null;
    return { anchor: range, share: pageShare() };
}

function showView(index) {
    var view = window.innerWidth;
    var last = Math.max(0, Math.round(document.documentElement.scrollWidth / view) - 1);
    window.scrollTo(Math.min(last, Math.max(0, index)) * view * (pageFromRight() ? -1 : 1), 0);
}

function showReadingPlace(place) {
    var view = window.innerWidth;
    if (view <= 0) {
        return;
    }
    var rect = place.anchor ? place.anchor.getBoundingClientRect() : null;
    if (rect && (rect.left || rect.top || rect.width || rect.height)) {
        showView(viewAt(rect.left + window.scrollX));
    } else {
        showView(Math.round(place.share * document.documentElement.scrollWidth / view));
    }
    var now = readingPlace();
    pageLayout.anchor = place.anchor || now.anchor;
    pageLayout.share = now.share;
}

function keepingReadingPlace(change) {
    if (!pageLayout.horizontal) {
        change();
        return;
    }
    var place = readingPlace();
    change();
    showReadingPlace(place);
}

function setPageScrollDirection(horizontal, rightToLeft) {
    var html = document.documentElement;
    pageLayout.horizontal = horizontal;
    if (horizontal) {
        html.setAttribute("data-page-direction", rightToLeft ? "horizontal-rtl" : "horizontal");
    } else {
        html.removeAttribute("data-page-direction");
    }
    pageLayout.width = window.innerWidth;
    var place = readingPlace();
    pageLayout.anchor = place.anchor;
    pageLayout.share = place.share;
}

window.addEventListener("scroll", function () {
    // A scroll the engine makes while the view changes size is no reading.
    if (pageLayout.horizontal && window.innerWidth === pageLayout.width) {
        var place = readingPlace();
        pageLayout.anchor = place.anchor;
        pageLayout.share = place.share;
    }
});

window.addEventListener("resize", function () {
    if (pageLayout.horizontal && window.innerWidth !== pageLayout.width) {
        pageLayout.width = window.innerWidth;
        showReadingPlace({ anchor: pageLayout.anchor, share: pageLayout.share });
    }
});

// --- Messages to the reader ------------------------------------------------------------

function messageURL(scheme, content) {
    return "kaviro-book://message/" + scheme + "/" + encodeURIComponent(content);
}

function sendMessage(scheme, content) {
    window.location.href = messageURL(scheme, content);
}

function rectText(element) {
    var r = element.getBoundingClientRect();
    return "{{" + r.left + ", " + r.top + "}, {" + r.width + ", " + r.height + "}}";
}

// --- Positions and text ----------------------------------------------------------------

function getAnchorOffset(id, horizontal) {
    var element = document.getElementById(id) || document.getElementsByName(id)[0];
    if (!element) {
        return "0";
    }
    var r = element.getBoundingClientRect();
    if (horizontal && pageLayout.horizontal) {
        // The view that shows the anchor's column.
        return String(viewAt(r.left + window.scrollX) * window.innerWidth);
    }
    return String(horizontal ? r.left + window.scrollX : r.top + window.scrollY);
}

function getBodyText() {
    return document.body ? document.body.innerText : "";
}

function getHTML() {
    return document.documentElement.outerHTML;
}

function getSelectedText() {
    return String(window.getSelection());
}

// Minutes left to read from the start of the view, at 200 words a minute.
function getReadingTime() {
    var words = 0;
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    var viewTop = window.scrollY;
    var fromRight = pageFromRight();
    while (walker.nextNode()) {
        var node = walker.currentNode;
        var parent = node.parentElement;
        var r = parent ? parent.getBoundingClientRect() : null;
        if (r && (pageLayout.horizontal ? (fromRight ? r.left > window.innerWidth : r.right < 0)
                                        : r.bottom + window.scrollY < viewTop)) {
            continue; // before the view: read already (beside it, on the side read first, when read sideways)
        }
        words += node.textContent.split(/\s+/).filter(function (w) { return w.length > 0; }).length;
    }
    return String(Math.ceil(words / 200));
}

// --- Sentences read aloud and media-overlay marks -----------------------------------------

var sentenceIndex = -1;
var playingElement = null;

function wrappingSentencesWithinPTags() {
    if (document.querySelector("span.sentence")) {
        return;
    }
    var texts = [];
    document.querySelectorAll("p").forEach(function (p) {
        var walker = document.createTreeWalker(p, NodeFilter.SHOW_TEXT);
        while (walker.nextNode()) {
            texts.push(walker.currentNode);
        }
    });
    texts.forEach(function (node) {
        var parts = node.textContent.match(/[^.!?]+[.!?]*\s*/g);
        if (!parts) {
            return;
        }
        var fragment = document.createDocumentFragment();
        parts.forEach(function (part) {
            var span = document.createElement("span");
            span.className = "sentence";
            span.textContent = part;
            fragment.appendChild(span);
        });
        node.parentNode.replaceChild(fragment, node);
    });
}

function markPlaying(element, activeClass) {
    if (playingElement) {
        playingElement.classList.remove(activeClass);
        playingElement.removeAttribute("data-media-overlay-playing");
    }
    playingElement = element;
    if (element) {
        element.classList.add(activeClass);
        element.setAttribute("data-media-overlay-playing", "");
        element.scrollIntoView({block: "center"});
    }
}

function getSentenceWithIndex(activeClass) {
    var sentences = document.querySelectorAll("span.sentence");
    sentenceIndex += 1;
    if (sentenceIndex >= sentences.length) {
        markPlaying(null, activeClass);
        return "";
    }
    var sentence = sentences[sentenceIndex];
    markPlaying(sentence, activeClass);
    return sentence.textContent;
}

function resetCurrentSentenceIndex() {
    sentenceIndex = -1;
}

function audioMarkID(activeClass, id) {
    markPlaying(document.getElementById(id), activeClass);
}

function isOnScreen(element) {
    var rects = element.getClientRects();
    for (var i = 0; i < rects.length; ++i) {
        var r = rects[i];
        if (r.right > 0 && r.bottom > 0 && r.left < window.innerWidth && r.top < window.innerHeight &&
            r.width > 0 && r.height > 0) {
            return true;
        }
    }
    return false;
}

// Where reading aloud starts. `targets` are the ids of the elements the page's media overlay
// reads, in its order: the element marked last while it is on screen, else the first of them
// on screen (the reading position), else the first after the middle of the screen, else the
// first of the page. Without targets, the element marked last or the page's first with an id.
function startElement(targets) {
    var elements = [];
    (targets || []).forEach(function (id) {
        var element = document.getElementById(id);
        if (element) {
            elements.push(element);
        }
    });
    if (elements.length === 0) {
        return playingElement || document.querySelector("body [id]");
    }
    if (playingElement && elements.indexOf(playingElement) >= 0 && isOnScreen(playingElement)) {
        return playingElement;
    }
    for (var i = 0; i < elements.length; ++i) {
        if (isOnScreen(elements[i])) {
            return elements[i];
        }
    }
    var middle = document.elementFromPoint(window.innerWidth / 2, window.innerHeight / 2);
    if (middle) {
        for (var j = 0; j < elements.length; ++j) {
            if (middle.compareDocumentPosition(elements[j]) & Node.DOCUMENT_POSITION_FOLLOWING) {
                return elements[j];
            }
        }
    }
    return elements[0];
}

function playAudio(targets) {
    var element = startElement(targets);
    if (element && element.id) {
        sendMessage("play-audio", element.id);
    }
}

// --- Highlights ----------------------------------------------------------------------------

var thisHighlight = null;
var highlightCount = 0;

function textOffset(container, offset) {
    var range = document.createRange();
    range.setStart(document.body, 0);
    range.setEnd(container, offset);
    return range.toString().length;
}

function highlightSelection(style, scheme) {
    var selection = window.getSelection();
    if (!selection || selection.rangeCount === 0 || selection.isCollapsed) {
        return undefined;
    }
    var range = selection.getRangeAt(0);
    var start = textOffset(range.startContainer, range.startOffset);
    var end = textOffset(range.endContainer, range.endOffset);
    var element = document.createElement("highlight");
    highlightCount += 1;
    // The reader reads the mark back out of the page's HTML as <highlight id onclick class>,
    // attributes in this order, so they are set in this order.
    element.id = "kaviro-highlight-" + Date.now() + "-" + highlightCount;
    element.setAttribute("onclick", "return highlightClicked(this, '" + scheme + "');");
    element.className = style;
    element.appendChild(range.extractContents());
    range.insertNode(element);
    selection.removeAllRanges();
    thisHighlight = element;
    return JSON.stringify([{
        rect: rectText(element),
        startOffset: String(start),
        endOffset: String(end),
        id: element.id
    }]);
}

// A click on a mark (its onclick attribute): the mark becomes the current one and the
// reader opens its menu at the mark.
function highlightClicked(element, scheme) {
    thisHighlight = element;
    sendMessage(scheme, rectText(element));
    return false;
}

function highlightString(style) {
    return highlightSelection(style, "highlight");
}

function highlightStringWithNote(style) {
    return highlightSelection(style, "highlight-with-note");
}

function getHighlightContent() {
    return thisHighlight ? thisHighlight.textContent : "";
}

function getHighlightId() {
    return thisHighlight ? thisHighlight.id : "";
}

function unwrap(element) {
    var parent = element.parentNode;
    while (element.firstChild) {
        parent.insertBefore(element.firstChild, element);
    }
    parent.removeChild(element);
}

function removeHighlightById(id) {
    var element = document.getElementById(id);
    if (!element) {
        return "";
    }
    var content = element.textContent;
    if (thisHighlight === element) {
        thisHighlight = null;
    }
    unwrap(element);
    return content;
}

function removeThisHighlight() {
    return thisHighlight ? removeHighlightById(thisHighlight.id) : "";
}

// --- Click listeners -----------------------------------------------------------------------

function addClassBasedOnClickListener(scheme, selector, attribute, selectAll) {
    var elements = selectAll === "true"
        ? Array.prototype.slice.call(document.querySelectorAll(selector))
        : [document.querySelector(selector)];
    elements.forEach(function (element) {
        if (!element) {
            return;
        }
        element.addEventListener("click", function (event) {
            event.preventDefault();
            window.location.href = messageURL(scheme, element.getAttribute(attribute) || "")
                + "/clientX=" + Math.round(event.clientX) + "&clientY=" + Math.round(event.clientY);
        });
    });
}
