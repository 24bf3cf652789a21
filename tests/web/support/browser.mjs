// Debian's chromium, headless, driven through the DevTools protocol by
// playwright-core (web/package-lock.json). Nothing is downloaded at run time:
// the browser is the one on PATH and each launch gets a fresh profile.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const webFolder = new URL("../../../web/", import.meta.url).pathname;

export function findChromium() {
    for (const name of ["chromium", "chromium-browser"]) {
        try {
            return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
        } catch {
            // try the next name
        }
    }
    return null;
}

// The machine's network is closed: anything chromium would fetch for itself
// (updates, sync, field trials) only stalls, so all of it is switched off.
export function chromiumFlags() {
    const flags = [
        "--headless",
        "--disable-gpu",
        "--enable-unsafe-swiftshader",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-default-apps",
        "--autoplay-policy=user-gesture-required",
    ];
    if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
    return flags;
}

function playwright() {
    return require(join(webFolder, "node_modules", "playwright-core"));
}

// A browser with a profile of its own; close() also removes the profile.
// Options go to the context (viewport, deviceScaleFactor, hasTouch, isMobile).
export async function openBrowser(contextOptions = {}) {
    const executablePath = findChromium();
    if (!executablePath) throw new Error("chromium is not installed (scripts/setup installs it)");
    const profile = mkdtempSync(join(tmpdir(), "solochain-chromium-"));
    const context = await playwright().chromium.launchPersistentContext(profile, {
        executablePath,
        headless: true,
        args: chromiumFlags(),
        ...contextOptions,
    });
    return {
        context,
        async newPage() {
            const pages = context.pages();
            return pages.length > 0 && pages[0].url() === "about:blank" ? pages[0] : context.newPage();
        },
        async close() {
            await context.close().catch(() => {});
            rmSync(profile, { recursive: true, force: true });
        },
    };
}
