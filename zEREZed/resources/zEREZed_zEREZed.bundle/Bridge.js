// Page script of the EPUB reader: applies the reader's display preferences to a page.
"use strict";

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
    var html = document.documentElement;
    html.className = html.className
        .split(" ")
        .filter(function (c) { return c && fontNames.indexOf(c) < 0; })
        .concat([name])
        .join(" ");
}

function setFontSize(name) {
    setHtmlClass("textSize", name);
}
