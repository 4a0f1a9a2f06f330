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
    markNightColours(enable);
}

// The relative luminance (0 black … 1 white) of a computed colour; none for a transparent one.
function luminance(color) {
    var parts = /rgba?\(([^)]*)\)/.exec(color);
    if (!parts) {
        return null;
    }
    var values = parts[1].split(",").map(function (value) { return parseFloat(value); });
    if (values.length < 3 || (values.length > 3 && values[3] === 0)) {
        return null;
    }
    var linear = values.slice(0, 3).map(function (value) {
        var c = value / 255;
        return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
    });
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
}

// At night, the parts of the page to which the book gives a light background (its page) or
// dark text of its own are marked, and the style sheet gives them the night's colours; a
// coloured box or a picture keeps its colours. Marked from the book's own colours, with the
// marks of an earlier night taken off first.
function markNightColours(enable) {
    document.querySelectorAll("[data-night-surface], [data-night-ink]").forEach(function (element) {
        element.removeAttribute("data-night-surface");
        element.removeAttribute("data-night-ink");
    });
    if (!enable || !document.body) {
        return;
    }
    document.body.querySelectorAll("*").forEach(function (element) {
        var style = getComputedStyle(element);
        var surface = luminance(style.backgroundColor);
        if (surface !== null && surface > 0.4) {
            element.setAttribute("data-night-surface", "");
        }
        var ink = luminance(style.color);
        if (ink !== null && ink < 0.2) {
            element.setAttribute("data-night-ink", "");
        }
    });
}

// A page that opens at night (its root has the class from the start) is marked once it is
// there, and again once all its style sheets have come.
function markNightColoursIfNight() {
    if (document.documentElement.classList.contains("nightMode")) {
        markNightColours(true);
    }
}
document.addEventListener("DOMContentLoaded", markNightColoursIfNight);
window.addEventListener("load", markNightColoursIfNight);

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
// read is the text at the start of the view (read down, the first line in it); a reflow
// (another view width, font or text size) shows that text again: sideways the view that holds
// it, read down with its line where it was in the view (without text there, the same share of
// the chapter).

var pageLayout = { horizontal: false, anchor: null, top: 0, share: 0, width: 0, switched: null };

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
    var root = document.documentElement;
    if (!pageLayout.horizontal) {
        return root.scrollHeight > 0 ? window.scrollY / root.scrollHeight : 0;
    }
    return root.scrollWidth > 0 ? Math.abs(window.scrollX) / root.scrollWidth : 0;
}

// The box of the letter at a caret (of the one before it at the end of a text), in the view;
// none where the caret is beside no letter or picture.
function caretBox(range) {
    var node = range.startContainer;
    var offset = range.startOffset;
    var box = document.createRange();
    if (node.nodeType === Node.TEXT_NODE) {
        // A space the line breaks at may have no box of its own: then the letter before it.
        var spans = [[offset, offset + 1], [offset - 1, offset]];
        for (var i = 0; i < spans.length; ++i) {
            if (spans[i][0] < 0 || spans[i][1] > node.length) {
                continue;
            }
            box.setStart(node, spans[i][0]);
            box.setEnd(node, spans[i][1]);
            var rects = box.getClientRects();
            for (var j = 0; j < rects.length; ++j) {
                if (rects[j].height > 0) {
                    return rects[j];
                }
            }
        }
        return null;
    }
    // Beside an element (a picture): its box, unless it is taller than the view (a block that
    // holds the line, whose start lies far before it).
    var child = node.childNodes[offset] || node.childNodes[offset - 1];
    if (!child || child.nodeType !== Node.ELEMENT_NODE) {
        return null;
    }
    var rect = child.getBoundingClientRect();
    return rect.height > 0 && rect.height <= window.innerHeight ? rect : null;
}

// Read down, the place is a caret on the first line in the view, and where that line's top is
// in the view. Looked for down the middle of the view, as its top may fall beside a line's
// end, between paragraphs or in a margin.
function firstLinePlace() {
    var place = { anchor: null, top: 0, share: pageShare() };
    if (!document.caretRangeFromPoint) {
        return place;
    }
    for (var y = 1; y < window.innerHeight / 2; y += 8) {
        var range = document.caretRangeFromPoint(window.innerWidth / 2, y);
        var box = range ? caretBox(range) : null;
        if (box && box.bottom > 0) {
            // The line's start, so that none of the line goes to the one before in a narrower
            // view or a larger text.
            var container = range.startContainer;
            var element = container.nodeType === Node.ELEMENT_NODE ? container : container.parentElement;
            var rightToLeft = element && getComputedStyle(element).direction === "rtl";
            var start = document.caretRangeFromPoint(rightToLeft ? document.documentElement.clientWidth - 1 : 1,
                                                     (box.top + box.bottom) / 2);
            var startBox = start ? caretBox(start) : null;
            if (startBox && Math.abs(startBox.top - box.top) < 1) {
                range = start;
                box = startBox;
            }
            place.anchor = range;
            place.top = box.top;
            break;
        }
    }
    return place;
}

function readingPlace() {
    if (!pageLayout.horizontal) {
        return firstLinePlace();
    }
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

// Read down: the line of the place where it was in the view, whole (a line the view showed
// only in part, at its top).
function showLine(place) {
    var box = place.anchor ? caretBox(place.anchor) : null;
    if (box) {
        window.scrollTo(0, box.top + window.scrollY - Math.max(0, place.top || 0));
    } else {
        window.scrollTo(0, place.share * document.documentElement.scrollHeight);
    }
}

// `relaid`: the page has been laid out anew since the place was taken (else, read down, the
// view stays as it is).
function showReadingPlace(place, relaid) {
    var view = window.innerWidth;
    if (view <= 0) {
        return;
    }
    if (!pageLayout.horizontal) {
        if (relaid) {
            showLine(place);
        }
    } else {
        var rect = place.anchor ? place.anchor.getBoundingClientRect() : null;
        if (rect && (rect.left || rect.top || rect.width || rect.height)) {
            showView(viewAt(rect.left + window.scrollX));
        } else {
            showView(Math.round(place.share * document.documentElement.scrollWidth / view));
        }
    }
    var now = readingPlace();
    var box = !pageLayout.horizontal && place.anchor ? caretBox(place.anchor) : null;
    pageLayout.anchor = place.anchor || now.anchor;
    pageLayout.top = box ? box.top : now.top || 0;
    pageLayout.share = now.share;
}

function keepingReadingPlace(change) {
    var place = readingPlace();
    var before = place.anchor ? caretBox(place.anchor) : null;
    change();
    // The same font or size again lays nothing out anew.
    var after = place.anchor ? caretBox(place.anchor) : null;
    var relaid = !before || !after || before.left !== after.left || before.top !== after.top ||
        before.height !== after.height;
    showReadingPlace(place, relaid);
}

// A picture far taller than a view at the width it is shown at (a strip of panels made to be
// scrolled down) cannot be split across views: read sideways, it would shrink to the height of
// one view, a thin strip. Instead it is shown as a block of its own size with the picture as
// its background, which runs on from view to view as text does, each view showing the next
// part at the width the picture has. The picture itself stays in the page, hidden, and comes
// back when the page is read down again. A picture that fitted to one view keeps at least half
// its width (a page of a comic, an illustration) is one view, as large as the view allows.
function layOutPictureStrips() {
    document.querySelectorAll("div[data-picture-strip]").forEach(function (strip) { strip.remove(); });
    document.querySelectorAll("img[data-picture-strip]").forEach(function (img) {
        img.removeAttribute("data-picture-strip");
    });
    if (!pageLayout.horizontal || !document.body) {
        return;
    }
    var root = getComputedStyle(document.documentElement);
    var viewHeight = window.innerHeight - parseFloat(root.paddingTop) - parseFloat(root.paddingBottom);
    document.body.querySelectorAll("img").forEach(function (img) {
        if (!img.complete || !img.naturalWidth || !img.naturalHeight) {
            img.addEventListener("load", relayOutPictureStrips, { once: true });
            return;
        }
        img.setAttribute("data-picture-measure", ""); // its size without the height limit of a view
        var width = img.getBoundingClientRect().width;
        img.removeAttribute("data-picture-measure");
        if (width <= 0 || width * img.naturalHeight / img.naturalWidth <= 2 * viewHeight) {
            return;
        }
        var strip = document.createElement("div");
        strip.setAttribute("data-picture-strip", "");
        strip.setAttribute("role", "img");
        strip.setAttribute("aria-label", img.alt || "");
        strip.style.width = width + "px";
        strip.style.aspectRatio = img.naturalWidth + " / " + img.naturalHeight;
        strip.style.backgroundImage = "url(" + JSON.stringify(img.currentSrc || img.src) + ")";
        img.parentNode.insertBefore(strip, img);
        img.setAttribute("data-picture-strip", "");
    });
}

// Pictures that come in later lay the strips out again, keeping the place read.
function relayOutPictureStrips() {
    keepingReadingPlace(layOutPictureStrips);
}

// A page read along the other axis until now shows again the first line of its view: read
// sideways, in the view that holds it; read down, at the top of the view.
function showFirstLine(place) {
    if (pageLayout.horizontal) {
        var box = place.anchor ? caretBox(place.anchor) : null;
        if (box) {
            showView(viewAt(box.left + window.scrollX));
        } else {
            showView(Math.round(place.share * document.documentElement.scrollWidth / window.innerWidth));
        }
    } else {
        showLine(place);
    }
}

function setPageScrollDirection(horizontal, rightToLeft) {
    var html = document.documentElement;
    // The first line in the view as read until now (whose share of the chapter differs from
    // one axis to the other where pictures are).
    var switched = pageLayout.width > 0 && window.innerWidth > 0 && pageLayout.horizontal !== horizontal;
    var before = null;
    if (switched) {
        // Switched back before the view moved: the line the last switch showed, which the view
        // holding it may show lines down, and not the first line of that view.
        var last = pageLayout.switched;
        var still = last && last.x === window.scrollX && last.y === window.scrollY && last.width === window.innerWidth;
        before = still ? last.place : firstLinePlace();
        before.top = 0;
    }
    pageLayout.horizontal = horizontal;
    if (horizontal) {
        html.setAttribute("data-page-direction", rightToLeft ? "horizontal-rtl" : "horizontal");
    } else {
        html.removeAttribute("data-page-direction");
    }
    layOutPictureStrips();
    pageLayout.width = window.innerWidth;
    if (before) {
        showFirstLine(before);
        pageLayout.switched = { place: before, x: window.scrollX, y: window.scrollY, width: window.innerWidth };
    }
    var place = readingPlace();
    pageLayout.anchor = place.anchor;
    pageLayout.top = place.top || 0;
    pageLayout.share = place.share;
}

window.addEventListener("scroll", function () {
    // A scroll the engine makes while the view changes width is no reading.
    if (pageLayout.width > 0 && window.innerWidth === pageLayout.width) {
        var place = readingPlace();
        pageLayout.anchor = place.anchor;
        pageLayout.top = place.top || 0;
        pageLayout.share = place.share;
    }
});

window.addEventListener("resize", function () {
    if (pageLayout.width > 0 && window.innerWidth !== pageLayout.width) {
        pageLayout.width = window.innerWidth;
        layOutPictureStrips();
        if (shownAnchor) {
            placeAnchor(); // the element a link named, not the first line, until the view moves
        } else {
            showReadingPlace({ anchor: pageLayout.anchor, top: pageLayout.top, share: pageLayout.share }, true);
        }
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

// --- The element a link names ----------------------------------------------------------
// A link, a contents entry or a highlight into a chapter shows the element it names at the top
// of the view (sideways, the view that holds it). The page may go on laying itself out once
// loaded (its fonts, its pictures, the view's width, its own scripts): until the view is moved,
// the element is shown again after every such change. A scroll that leaves the element where
// it was in the page is a move of the view (the person's, or the reader's), and ends this; one
// under which the element moved in the page is the layout's.

var shownAnchor = null; // { element, avoidStart, at, x, y }

function namedElement(id) {
    return document.getElementById(id) || document.getElementsByName(id)[0] || null;
}

// Where the element starts in the page, along the axis the page is read.
function anchorPosition(element) {
    var r = element.getBoundingClientRect();
    return pageLayout.horizontal ? r.left + window.scrollX : r.top + window.scrollY;
}

function placeAnchor() {
    var kept = shownAnchor;
    if (!kept.element.isConnected) {
        releaseAnchor();
        return;
    }
    var at = anchorPosition(kept.element);
    if (pageLayout.horizontal) {
        showView(viewAt(at));
    } else {
        // One in the first half of the chapter's first screen shows with the chapter's start.
        window.scrollTo(window.scrollX, kept.avoidStart && at < 0.5 * window.innerHeight ? 0 : at);
    }
    kept.at = anchorPosition(kept.element);
    kept.x = window.scrollX;
    kept.y = window.scrollY;
}

// The page's boxes changing size (read down, what lies above the element grows or shrinks),
// and the element coming into the view or leaving it (sideways, a column's text moving on).
var anchorLayoutObservers = [
    typeof ResizeObserver === "function" ? new ResizeObserver(followAnchor) : null,
    typeof IntersectionObserver === "function" ? new IntersectionObserver(followAnchor, { threshold: [0, 1] }) : null,
].filter(function (observer) { return observer; });

function followAnchor() {
    if (shownAnchor) {
        placeAnchor();
    }
}

function releaseAnchor() {
    shownAnchor = null;
    anchorLayoutObservers.forEach(function (observer) { observer.disconnect(); });
}

// `avoidStart`: read down, an element in the first half of the first screen leaves the view at
// the chapter's start. "true" when the page has the element.
function showAnchor(id, avoidStart) {
    var element = namedElement(id);
    releaseAnchor();
    if (!element) {
        return "false";
    }
    shownAnchor = { element: element, avoidStart: avoidStart, at: 0, x: 0, y: 0 };
    placeAnchor();
    [document.documentElement, document.body, element].forEach(function (observed) {
        if (observed) {
            anchorLayoutObservers.forEach(function (observer) { observer.observe(observed); });
        }
    });
    return "true";
}

window.addEventListener("scroll", function () {
    var kept = shownAnchor;
    if (!kept) {
        return;
    }
    if (!kept.element.isConnected) {
        releaseAnchor();
    } else if (Math.abs(anchorPosition(kept.element) - kept.at) >= 1 || window.innerWidth !== pageLayout.width) {
        placeAnchor();
    } else if (Math.abs(window.scrollX - kept.x) >= 1 || Math.abs(window.scrollY - kept.y) >= 1) {
        releaseAnchor();
    }
});
if (document.fonts) {
    document.fonts.addEventListener("loadingdone", followAnchor);
}
// A picture that comes in (its load event does not bubble: caught on its way down).
document.addEventListener("load", followAnchor, true);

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

// The range's content wrapped in a mark. The reader reads the mark back out of the page's
// HTML as <highlight id onclick class>, attributes in this order, so they are set in this order.
function wrapRange(range, id, style, scheme) {
    var element = document.createElement("highlight");
    element.id = id;
    element.setAttribute("onclick", "return highlightClicked(this, '" + scheme + "');");
    element.className = style;
    element.appendChild(range.extractContents());
    range.insertNode(element);
    return element;
}

function highlightSelection(style, scheme) {
    var selection = window.getSelection();
    if (!selection || selection.rangeCount === 0 || selection.isCollapsed) {
        return undefined;
    }
    var range = selection.getRangeAt(0);
    var start = textOffset(range.startContainer, range.startOffset);
    var end = textOffset(range.endContainer, range.endOffset);
    highlightCount += 1;
    var element = wrapRange(range, "kaviro-highlight-" + Date.now() + "-" + highlightCount, style, scheme);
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

// The mark a note is for: the one the selection lies in or, with nothing selected, the
// current mark (the one last made or clicked). "" for a selection outside the marks, which
// is marked anew, and when there is neither.
function getNoteHighlightId() {
    var selection = window.getSelection();
    if (selection && selection.rangeCount > 0 && !selection.isCollapsed) {
        var node = selection.getRangeAt(0).commonAncestorContainer;
        var element = node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement;
        var mark = element ? element.closest("highlight") : null;
        if (!mark) {
            return "";
        }
        thisHighlight = mark;
        return mark.id;
    }
    return thisHighlight && thisHighlight.isConnected ? thisHighlight.id : "";
}

// The place in the page's text `offset` characters from the start of the body (counted as
// the marks' offsets are). At a boundary between two text nodes the start of a range takes
// the later one, its end the earlier one.
function textPoint(offset, isStart) {
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    var count = 0;
    while (walker.nextNode()) {
        var node = walker.currentNode;
        var length = node.data.length;
        if (offset < count + length || (!isStart && offset === count + length)) {
            return { node: node, offset: offset - count };
        }
        count += length;
    }
    return null;
}

function textRange(start, end) {
    var from = textPoint(start, true);
    var to = textPoint(end, false);
    if (!from || !to || end <= start) {
        return null;
    }
    var range = document.createRange();
    range.setStart(from.node, from.offset);
    range.setEnd(to.node, to.offset);
    return range;
}

// Where a kept mark's text is in the page: at its offsets, or, where the text there is not
// the mark's, its occurrence nearest to them; none when the page no longer has it.
function rangeOfMark(mark) {
    // A mark's passage is markup of the page: read as an inert document, never run.
    var text = new DOMParser().parseFromString(mark.content, "text/html").body.textContent;
    if (!text) {
        return null;
    }
    var atOffsets = textRange(mark.start, mark.end);
    if (atOffsets && atOffsets.toString() === text) {
        return atOffsets;
    }
    var body = document.body.textContent;
    var best = -1;
    for (var at = body.indexOf(text); at >= 0; at = body.indexOf(text, at + 1)) {
        if (best < 0 || Math.abs(at - mark.start) < Math.abs(best - mark.start)) {
            best = at;
        }
    }
    return best >= 0 ? textRange(best, best + text.length) : null;
}

// The marks the reader keeps for this page (a JSON array of {id, style, scheme, start, end,
// content}) put back into it. Answers how many of them the page shows.
function restoreHighlights(json) {
    var shown = 0;
    JSON.parse(json).forEach(function (mark) {
        if (document.getElementById(mark.id)) {
            shown += 1;
            return;
        }
        var range = rangeOfMark(mark);
        if (range) {
            wrapRange(range, mark.id, mark.style, mark.scheme);
            shown += 1;
        }
    });
    return String(shown);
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
