// Reads what a WebAssembly module's functions call: each function's direct
// callees and the signatures of its indirect calls, the functions the table
// holds, the imports, the exports and the names (from the module's name
// section or from a symbol map). Enough of the binary format for what
// emscripten and Binaryen emit without threads or SIMD.

class Reader {
    constructor(bytes, at = 0, end = bytes.length) {
        this.bytes = bytes;
        this.at = at;
        this.end = end;
    }
    byte() {
        if (this.at >= this.end) throw new Error(`wasm: unexpected end at ${this.at}`);
        return this.bytes[this.at++];
    }
    u32() {
        let result = 0, shift = 0, b;
        do {
            b = this.byte();
            result += (b & 0x7f) * 2 ** shift;
            shift += 7;
        } while (b & 0x80);
        return result;
    }
    skipLeb() {
        while (this.byte() & 0x80);
    }
    skip(n) {
        this.at += n;
        if (this.at > this.end) throw new Error("wasm: unexpected end");
    }
    name() {
        const n = this.u32();
        const text = new TextDecoder().decode(this.bytes.subarray(this.at, this.at + n));
        this.skip(n);
        return text;
    }
    valtypes() {
        const n = this.u32();
        const types = [];
        for (let i = 0; i < n; i++) types.push(this.byte());
        return types.join(",");
    }
    limits() {
        const flags = this.byte();
        this.u32();
        if (flags & 1) this.u32();
    }
}

// Walks one expression (a function body or a constant), calling onCall(index)
// for each direct call, onIndirect(typeIndex) for each indirect one and
// onReference(index) for each function taken as a value (it may go into the
// table); returns the globals it reads or writes, as a set of indices.
function walkExpression(r, onCall, onIndirect, onReference = () => {}) {
    const globals = new Set();
    let depth = 1;
    while (depth > 0) {
        const op = r.byte();
        switch (op) {
            case 0x02: case 0x03: case 0x04: // block, loop, if
                depth++;
                blockType(r);
                break;
            case 0x0b: depth--; break;
            case 0x0c: case 0x0d: r.u32(); break;
            case 0x0e: { const n = r.u32(); for (let i = 0; i <= n; i++) r.u32(); break; }
            case 0x10: onCall(r.u32()); break;
            case 0x11: onIndirect(r.u32()); r.u32(); break;
            case 0x12: onCall(r.u32()); break; // return_call
            case 0x13: onIndirect(r.u32()); r.u32(); break;
            case 0x1c: { const n = r.u32(); r.skip(n); break; }
            case 0x20: case 0x21: case 0x22: r.u32(); break;
            case 0x23: case 0x24: globals.add(r.u32()); break;
            case 0x25: case 0x26: r.u32(); break;
            case 0x3f: case 0x40: r.byte(); break;
            case 0x41: case 0x42: r.skipLeb(); break;
            case 0x43: r.skip(4); break;
            case 0x44: r.skip(8); break;
            case 0xd0: r.byte(); break;
            case 0xd2: onReference(r.u32()); break;
            case 0xfc: {
                const sub = r.u32();
                if (sub <= 7) break;
                if (sub === 8) { r.u32(); r.byte(); }
                else if (sub === 9 || sub === 13 || (sub >= 15 && sub <= 17)) r.u32();
                else if (sub === 10) { r.byte(); r.byte(); }
                else if (sub === 11) r.byte();
                else if (sub === 12 || sub === 14) { r.u32(); r.u32(); }
                else throw new Error(`wasm: unknown 0xfc ${sub} at ${r.at}`);
                break;
            }
            default:
                if (op >= 0x28 && op <= 0x3e) { r.u32(); r.u32(); break; } // loads, stores
                if (op <= 0x01 || op === 0x05 || op === 0x0f || op === 0x1a || op === 0x1b || (op >= 0x45 && op <= 0xc4) || op === 0xd1) break;
                throw new Error(`wasm: unknown opcode 0x${op.toString(16)} at ${r.at - 1}`);
        }
    }
    return globals;
}

function blockType(r) {
    const b = r.bytes[r.at];
    if (b === 0x40 || (b >= 0x6f && b <= 0x7f)) r.at++;
    else r.skipLeb(); // a type index, as a signed LEB
}

// The module's functions (imports first, as the index space has them), each
// { index, name, import, signature, calls: Set, indirect: Set of signatures,
// globals: Set }, the table's functions, the exports (name -> function index).
export function readModule(bytes) {
    const signatures = [];
    const functions = [];
    const table = new Set();
    const exports = new Map();
    let imported = 0;
    const r = new Reader(bytes, 8);
    if (bytes[0] !== 0 || bytes[1] !== 0x61 || bytes[2] !== 0x73 || bytes[3] !== 0x6d) throw new Error("wasm: not a WebAssembly module");
    while (r.at < r.end) {
        const id = r.byte();
        const size = r.u32();
        const s = new Reader(bytes, r.at, r.at + size);
        r.skip(size);
        if (id === 0) {
            if (s.name() !== "name") continue;
            while (s.at < s.end) {
                const sub = s.byte();
                const subSize = s.u32();
                const end = s.at + subSize;
                if (sub === 1) {
                    const n = s.u32();
                    for (let i = 0; i < n; i++) {
                        const index = s.u32();
                        const name = s.name();
                        if (functions[index]) functions[index].name = name;
                    }
                }
                s.at = end;
            }
        } else if (id === 1) {
            const n = s.u32();
            for (let i = 0; i < n; i++) {
                if (s.byte() !== 0x60) throw new Error("wasm: a type that is no function type");
                signatures.push(`(${s.valtypes()})->(${s.valtypes()})`);
            }
        } else if (id === 2) {
            const n = s.u32();
            for (let i = 0; i < n; i++) {
                const module = s.name(), field = s.name(), kind = s.byte();
                if (kind === 0) {
                    const type = s.u32();
                    functions.push({ index: functions.length, name: field, import: field, signature: signatures[type], calls: new Set(), indirect: new Set(), globals: new Set() });
                    imported++;
                } else if (kind === 1) { s.byte(); s.limits(); }
                else if (kind === 2) s.limits();
                else if (kind === 3) { s.byte(); s.byte(); }
                else throw new Error(`wasm: unknown import kind ${kind}`);
            }
        } else if (id === 3) {
            const n = s.u32();
            for (let i = 0; i < n; i++) {
                const type = s.u32();
                functions.push({ index: functions.length, name: `$${functions.length}`, import: null, signature: signatures[type], calls: new Set(), indirect: new Set(), globals: new Set() });
            }
        } else if (id === 7) {
            const n = s.u32();
            for (let i = 0; i < n; i++) {
                const name = s.name(), kind = s.byte(), index = s.u32();
                if (kind === 0) exports.set(name, index);
            }
        } else if (id === 9) {
            const n = s.u32();
            for (let i = 0; i < n; i++) {
                const flags = s.u32();
                if (flags === 0 || flags === 2) {
                    if (flags === 2) s.u32();
                    walkExpression(s, () => {}, () => {});
                    if (flags === 2) s.byte();
                } else if (flags === 1 || flags === 3) s.byte();
                else throw new Error(`wasm: element segments of kind ${flags} are not read`);
                const count = s.u32();
                for (let k = 0; k < count; k++) table.add(s.u32());
            }
        } else if (id === 10) {
            const n = s.u32();
            for (let i = 0; i < n; i++) {
                const size = s.u32();
                const body = new Reader(bytes, s.at, s.at + size);
                s.skip(size);
                const groups = body.u32();
                for (let g = 0; g < groups; g++) { body.u32(); body.byte(); }
                const f = functions[imported + i];
                f.globals = walkExpression(body, (callee) => f.calls.add(callee), (type) => f.indirect.add(signatures[type]), (index) => table.add(index));
            }
        }
    }
    return { functions, table, exports, imported };
}

// Names from emscripten's symbol map (--emit-symbol-map: "index:name" lines).
export function applySymbolMap(module, text) {
    for (const line of text.split("\n")) {
        const colon = line.indexOf(":");
        if (colon <= 0) continue;
        const f = module.functions[Number(line.slice(0, colon))];
        // Characters outside C identifiers come escaped, "\28" for "(".
        if (f) f.name = line.slice(colon + 1).replace(/\\([0-9a-fA-F]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
    }
}

// The functions that can be on the stack while an import for which
// suspends(f) holds waits: each that calls one directly, or calls such a
// function, or makes an indirect call of the signature of such a function
// in the table.
export function functionsThatMayPause(module, suspends) {
    const { functions, table } = module;
    const callers = new Map(functions.map((f) => [f.index, []]));
    const indirectCallers = new Map();
    for (const f of functions) {
        for (const callee of f.calls) callers.get(callee).push(f);
        for (const sig of f.indirect) {
            if (!indirectCallers.has(sig)) indirectCallers.set(sig, []);
            indirectCallers.get(sig).push(f);
        }
    }
    const reached = new Set();
    const reachedSignatures = new Set();
    const queue = functions.filter((f) => f.import !== null && suspends(f));
    for (const f of queue) reached.add(f.index);
    while (queue.length) {
        const f = queue.pop();
        const next = [...callers.get(f.index)];
        if (table.has(f.index) && !reachedSignatures.has(f.signature)) {
            reachedSignatures.add(f.signature);
            next.push(...(indirectCallers.get(f.signature) || []));
        }
        for (const caller of next) {
            if (reached.has(caller.index)) continue;
            reached.add(caller.index);
            queue.push(caller);
        }
    }
    return functions.filter((f) => reached.has(f.index) && f.import === null);
}
