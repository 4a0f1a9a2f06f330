// Page script of comic pages drawn off screen. The page view calls `kaviroResetLogs` and
// `kaviroAdjustContentScale(width, isComic)`, then reads the five `kaviroPage…` globals
// back as numbers. The script is loaded with every page, so it must stay valid on its own.
"use strict";

var kaviroLogs = [];
var kaviroPageContentWidth = 0;
var kaviroPageContentHeight = 0;
var kaviroPageScaledContentWidth = 0;
var kaviroPageScaledContentHeight = 0;
var kaviroPageScale = 1;

function kaviroLog(message) {
    kaviroLogs.push(String(message));
}

function kaviroResetLogs() {
    kaviroLogs = [];
}

// The size a fixed-layout page declares in its viewport, when it names both sides.
function kaviroDeclaredSize() {
    var meta = document.querySelector('meta[name="viewport"]');
    var content = meta ? (meta.getAttribute("content") || "") : "";
    var width = /width[=\s]*(\d+)/i.exec(content);
    var height = /height[=\s]*(\d+)/i.exec(content);
    if (!width || !height || Number(width[1]) <= 0 || Number(height[1]) <= 0) {
        return null;
    }
    return { width: Number(width[1]), height: Number(height[1]) };
}

// How far what the body draws reaches from the document's top left corner.
function kaviroDrawnExtent() {
    var width = 0;
    var height = 0;
    var elements = document.body ? document.body.getElementsByTagName("*") : [];
    for (var i = 0; i < elements.length; i++) {
        var rect = elements[i].getBoundingClientRect();
        if (rect.width > 0 && rect.height > 0) {
            width = Math.max(width, rect.right + window.scrollX);
            height = Math.max(height, rect.bottom + window.scrollY);
        }
    }
    if (width <= 0 || height <= 0) {
        var root = document.documentElement;
        width = root ? root.scrollWidth : 0;
        height = root ? root.scrollHeight : 0;
    }
    return { width: Math.ceil(width), height: Math.ceil(height) };
}

function kaviroSetContent(width, height, scale) {
    kaviroPageContentWidth = width;
    kaviroPageContentHeight = height;
    kaviroPageScale = scale;
    kaviroPageScaledContentWidth = Math.floor(width * scale);
    kaviroPageScaledContentHeight = Math.floor(height * scale);
}

// A comic page keeps its own size (its viewport is fixed at scale 1); the scale is what
// fits it in `width`. A text page flows in `width` (the view's when null) at scale 1.
function kaviroAdjustContentScale(width, isComic) {
    var root = document.documentElement;
    var hasWidth = typeof width === "number" && isFinite(width) && width > 0;
    if (isComic) {
        root.classList.add("kaviro-comic");
        root.classList.remove("kaviro-text");
        var size = kaviroDeclaredSize() || kaviroDrawnExtent();
        var scale = hasWidth && size.width > 0 ? width / size.width : 1;
        kaviroSetContent(size.width, size.height, scale);
    } else {
        root.classList.add("kaviro-text");
        root.classList.remove("kaviro-comic");
        if (document.body) {
            document.body.style.maxWidth = hasWidth ? width + "px" : "";
        }
        var textWidth = hasWidth ? width : root.clientWidth;
        kaviroSetContent(textWidth, root.scrollHeight, 1);
    }
    kaviroLog("content " + kaviroPageContentWidth + "x" + kaviroPageContentHeight + " scale " + kaviroPageScale);
}
