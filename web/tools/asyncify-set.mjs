// Asyncify rewrites only the functions that may be on the stack while the
// page suspends the program; every other function runs as compiled. This
// tool finds those functions and checks a finished program.
//
//   node asyncify-set.mjs list PLAIN.wasm LIBRARY.js IMPORTS-OUT ONLY-OUT
//     PLAIN.wasm: the same program linked without Asyncify, with function
//     names (--profiling-funcs). Writes the imports that suspend (the page
//     library's functions that call Asyncify, and emscripten's own) and the
//     functions that can reach one, as -sASYNCIFY_IMPORTS=@ and
//     -sASYNCIFY_ONLY=@ lists.
//   node asyncify-set.mjs check FINAL.wasm SYMBOLS IMPORTS
//     FINAL.wasm: the program as linked with those lists; SYMBOLS: its
//     --emit-symbol-map. Fails, and removes FINAL.wasm so that no build goes
//     on with it, when a function that can reach a suspending import was
//     left as compiled: it would run on wrongly when the page resumes.
//
// What can reach an import: a direct call to it or to a function that can,
// or an indirect call of the same signature as such a function in the table.
import { readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";

import { applySymbolMap, functionsThatMayPause, readModule } from "./wasm-calls.mjs";

// Emscripten's own functions that suspend (with Asyncify) when a program uses them.
const EMSCRIPTEN_SUSPENDING = [
    "emscripten_sleep", "emscripten_wget", "emscripten_wget_data", "emscripten_idb_*", "emscripten_scan_registers",
    "emscripten_lazy_load_code", "emscripten_fiber_swap", "_emval_await", "_dlopen_js", "__asyncjs__*", "SDL_Delay",
];

const wildcard = (pattern) => new RegExp("^" + pattern.replace(/[.+?^${}()|[\]\\]/g, "\\$&").replace(/\*/g, ".*") + "$");

// The page library's entries (two spaces in, "name: function") whose bodies
// suspend through Asyncify; its own fd_sync, if it does not, replaces emscripten's.
function librarySuspending(text) {
    const names = [];
    const entry = /^ {2}([A-Za-z_$][\w$]*): function\b/gm;
    const starts = [...text.matchAll(entry)];
    for (let i = 0; i < starts.length; i++) {
        const body = text.slice(starts[i].index, i + 1 < starts.length ? starts[i + 1].index : text.length);
        const code = body.replace(/\/\/.*$/gm, "");
        if (/\bAsyncify\.handle(Sleep|Async)\b/.test(code)) names.push(starts[i][1]);
    }
    return names;
}

function suspendingMatcher(names) {
    const patterns = names.map(wildcard);
    return (f) => f.import !== null && patterns.some((p) => p.test(f.import) || p.test(f.name));
}

// Binaryen reads the list joined by commas, and emscripten first turns
// '.', '#' and '?' into ' ', '&' and ','; those characters become wildcards.
const listEntry = (name) => name.replace(/[.#?]/g, "*");

function list(plainPath, libraryPath, importsOut, onlyOut) {
    const module = readModule(readFileSync(plainPath));
    const suspending = [...librarySuspending(readFileSync(libraryPath, "utf8")), ...EMSCRIPTEN_SUSPENDING];
    const reached = functionsThatMayPause(module, suspendingMatcher(suspending));
    const unnamed = reached.filter((f) => /^\$\d+$/.test(f.name));
    if (unnamed.length) throw new Error(`${plainPath} has no names for ${unnamed.length} functions (link it with --profiling-funcs)`);
    writeFileSync(importsOut, librarySuspending(readFileSync(libraryPath, "utf8")).join("\n") + "\n");
    // With Asyncify, emscripten adds a dynCall_ function per signature for
    // the page to call the table through; those of a suspending signature
    // can be on the stack too. They are small: all of them are rewritten.
    const names = [...reached.map((f) => listEntry(f.name)).sort(), "dynCall_*"];
    writeFileSync(onlyOut, names.join("\n") + "\n");
}

function check(finalPath, symbolsPath, importsPath) {
    const module = readModule(readFileSync(finalPath));
    applySymbolMap(module, readFileSync(symbolsPath, "utf8"));
    const imports = readFileSync(importsPath, "utf8").split("\n").filter(Boolean);
    const reached = functionsThatMayPause(module, suspendingMatcher([...imports, ...EMSCRIPTEN_SUSPENDING]));
    // Asyncify's own state is a global that only it and the functions it
    // rewrote read; asyncify_get_state returns it.
    const getState = module.exports.get("asyncify_get_state");
    if (reached.length === 0) return;
    if (getState === undefined) fail(finalPath, `${reached.length} functions can suspend, and the program has no Asyncify`);
    const stateGlobals = module.functions[getState].globals;
    const left = reached.filter((f) => ![...stateGlobals].some((g) => f.globals.has(g)));
    if (left.length) fail(finalPath, `functions that can suspend, not rewritten by Asyncify:\n  ${left.map((f) => f.name).join("\n  ")}`);
}

function fail(finalPath, message) {
    try {
        renameSync(finalPath, finalPath + ".unsafe");
    } catch (e) {
        rmSync(finalPath, { force: true });
    }
    console.error(`asyncify-set: ${finalPath}: ${message}`);
    process.exit(1);
}

const [command, ...args] = process.argv.slice(2);
if (command === "list" && args.length === 4) list(...args);
else if (command === "check" && args.length === 3) check(...args);
else {
    console.error("usage: asyncify-set.mjs list PLAIN.wasm LIBRARY.js IMPORTS-OUT ONLY-OUT | check FINAL.wasm SYMBOLS IMPORTS");
    process.exit(2);
}
