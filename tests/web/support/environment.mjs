// Where the browser tests find what they test; ctest passes these in.
// Without a built site or a browser the tests are skipped, not failed.
import { existsSync } from "node:fs";
import { findChromium } from "./browser.mjs";

export const site = process.env.SOLOCHAIN_WEB_SITE || "";
export const keywords = process.env.SOLOCHAIN_KEYWORDS || "";
export const keywordData = process.env.SOLOCHAIN_KEYWORD_DATA || "";

export function whyNot() {
    if (!site || !existsSync(site + "/index.html")) return "no web build (scripts/build-web makes it)";
    if (!keywords || !existsSync(keywords)) return "no keyword service binary";
    if (!findChromium()) return "no chromium (scripts/setup installs it)";
    return null;
}
