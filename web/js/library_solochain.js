// The C side of the page (page.js): what the web platform's C++ calls. Each
// function only converts its arguments and hands over to window.SolochainPage.
// Strings are UTF-8 in the WebAssembly memory; a returned buffer is malloc'ed
// here and freed by the caller.
mergeInto(LibraryManager.library, {
  // ---- text: glyphs by the browser's canvas, with the game's font as a FontFace

  $solochainText: {
    canvas: null,
    breaker: null,
    context: function (width, height) {
      if (!this.canvas) {
        this.canvas = typeof OffscreenCanvas !== "undefined" ? new OffscreenCanvas(1, 1) : document.createElement("canvas");
      }
      if (width !== undefined && (this.canvas.width < width || this.canvas.height < height)) {
        this.canvas.width = Math.max(this.canvas.width, width);
        this.canvas.height = Math.max(this.canvas.height, height);
      }
      return this.canvas.getContext("2d", { willReadFrequently: true });
    },
    family: function (path) {
      const families = (window.SolochainPage && window.SolochainPage.fontFamilies) || new Map();
      return families.get(path) || null;
    },
    font: function (path, size) {
      const family = this.family(path);
      return size + "px " + (family ? '"' + family + '"' : "sans-serif");
    },
    // The advance of each character in the context's font, as the desktop's
    // glyph rasteriser sets a line: each advance to a whole pixel, then the
    // kerning of the pair it starts. Kept per font.
    widths: null,
    advances: function (ctx, chars) {
      if (!this.widths) this.widths = new Map();
      let known = this.widths.get(ctx.font);
      if (!known) this.widths.set(ctx.font, (known = new Map()));
      const width = (t) => {
        let w = known.get(t);
        if (w === undefined) known.set(t, (w = ctx.measureText(t).width));
        return w;
      };
      const out = [];
      let pen = 0, at = 0;
      for (let i = 0; i < chars.length; i++) {
        pen += Math.round(width(chars[i]));
        if (i + 1 < chars.length) pen += width(chars[i] + chars[i + 1]) - width(chars[i]) - width(chars[i + 1]);
        const next = Math.round(pen);
        out.push(next - at);
        at = next;
      }
      return out;
    },
    // An element that lays one paragraph out with no room at all, so that
    // every place the browser may break a line becomes a line of its own.
    lines: function (text, phrases) {
      if (!this.breaker) {
        this.breaker = document.createElement("div");
        this.breaker.lang = "ja";
        Object.assign(this.breaker.style, {
          position: "absolute", left: "-10000px", top: "0", width: "0", visibility: "hidden",
          font: "16px sans-serif", whiteSpace: "normal", lineBreak: "strict", overflowWrap: "normal",
        });
        document.body.appendChild(this.breaker);
      }
      this.breaker.style.wordBreak = phrases ? "auto-phrase" : "normal";
      this.breaker.textContent = text;
      const node = this.breaker.firstChild;
      const range = document.createRange();
      const starts = new Set();
      let top = null;
      for (let i = 0; i < text.length; i++) {
        const code = text.charCodeAt(i);
        if (code >= 0xdc00 && code <= 0xdfff) continue; // second half of a pair
        range.setStart(node, i);
        range.setEnd(node, Math.min(text.length, i + (code >= 0xd800 && code <= 0xdbff ? 2 : 1)));
        const rect = range.getClientRects()[0];
        if (!rect || rect.width === 0) continue; // a space that hangs or collapses
        if (top !== null && rect.top > top + 0.5 && i > 0) starts.add(i);
        top = rect.top;
      }
      this.breaker.textContent = "";
      return starts;
    },
  },

  // The width of text set as one line, in pixels: each character on a
  // whole pixel, as the desktop's glyph rasteriser sets them.
  solochain_text_measure__deps: ["$solochainText"],
  solochain_text_measure: function (path, size, text) {
    const ctx = solochainText.context();
    ctx.font = solochainText.font(UTF8ToString(path), size);
    return solochainText.advances(ctx, Array.from(UTF8ToString(text))).reduce((a, b) => a + b, 0);
  },

  // The advance of each character of text, up to capacity; returns how many.
  solochain_text_advances__deps: ["$solochainText"],
  solochain_text_advances: function (path, size, text, out, capacity) {
    const ctx = solochainText.context();
    ctx.font = solochainText.font(UTF8ToString(path), size);
    const advances = solochainText.advances(ctx, Array.from(UTF8ToString(text)));
    const n = Math.min(advances.length, capacity);
    for (let i = 0; i < n; i++) HEAPF32[(out >> 2) + i] = advances[i];
    return n;
  },

  // text set as one line in an opaque colour (0xRRGGBB), coverage in alpha,
  // on a width x height box with the baseline that many rows down; an outline
  // widens the glyphs by that many pixels all round. The pixels (RGBA,
  // straight alpha) are malloc'ed; null when nothing could be drawn.
  solochain_text_rasterize__deps: ["$solochainText", "malloc"],
  solochain_text_rasterize: function (path, size, outline, text, rgb, width, height, baseline) {
    if (width <= 0 || height <= 0) return 0;
    const ctx = solochainText.context(width, height);
    ctx.clearRect(0, 0, width, height);
    ctx.font = solochainText.font(UTF8ToString(path), size);
    ctx.textBaseline = "alphabetic";
    ctx.textAlign = "left";
    const colour = "#" + (rgb >>> 0).toString(16).padStart(6, "0");
    const chars = Array.from(UTF8ToString(text));
    const advances = solochainText.advances(ctx, chars);
    const each = (draw) => {
      let x = outline;
      for (let i = 0; i < chars.length; i++) {
        draw(chars[i], x);
        x += advances[i];
      }
    };
    if (outline > 0) {
      ctx.lineJoin = "round";
      ctx.lineWidth = 2 * outline;
      ctx.strokeStyle = colour;
      each((c, x) => ctx.strokeText(c, x, baseline));
    }
    ctx.fillStyle = colour;
    each((c, x) => ctx.fillText(c, x, baseline));
    const pixels = ctx.getImageData(0, 0, width, height).data;
    const ptr = _malloc(pixels.length);
    if (!ptr) return 0;
    HEAPU8.set(pixels, ptr);
    return ptr;
  },

  // Where a paragraph may break, as the browser's own line breaking says (the
  // strict rules of Japanese), as UTF-16 offsets into out; phrases[i] is 1
  // when the break also falls between phrases. Returns the count.
  solochain_line_breaks__deps: ["$solochainText"],
  solochain_line_breaks: function (text, out, phrases, capacity) {
    const paragraph = UTF8ToString(text);
    if (!paragraph) return 0;
    const strict = Array.from(solochainText.lines(paragraph, false)).sort((a, b) => a - b);
    const phrase = solochainText.lines(paragraph, true);
    const n = Math.min(strict.length, capacity);
    for (let i = 0; i < n; i++) {
      HEAP32[(out >> 2) + i] = strict[i];
      HEAPU8[phrases + i] = phrase.has(strict[i]) ? 1 : 0;
    }
    return n;
  },

  // ---- sound: Web Audio, started by the first touch

  solochain_audio_decode: function (id, bytes, length) {
    window.SolochainPage.audio.decode(id, HEAPU8.slice(bytes, bytes + length));
  },
  solochain_audio_play: function (id, loop, pitch, pan, gain) {
    window.SolochainPage.audio.play(id, !!loop, pitch, pan, gain);
  },
  solochain_audio_set_volume: function (volume) {
    window.SolochainPage.audio.setVolume(volume);
  },
  solochain_audio_stop_all: function () {
    window.SolochainPage.audio.stopAll();
  },

  // ---- network: one fetch per request; the answer waits for the next frame

  solochain_http_start: function (id, url, connectTimeoutMs, readTimeoutMs, maxBytes) {
    window.SolochainPage.http.start(id, UTF8ToString(url), connectTimeoutMs, readTimeoutMs, maxBytes);
  },

  // The next answer that has come in, if any: its request id, whether a
  // whole answer arrived (any status), the HTTP status, and malloc'ed body and error text.
  solochain_http_take__deps: ["malloc"],
  solochain_http_take: function (id, ok, status, body, bodyLength, error) {
    const answer = window.SolochainPage.http.completed.shift();
    if (!answer) return 0;
    HEAP32[id >> 2] = answer.id;
    HEAP32[ok >> 2] = answer.ok ? 1 : 0;
    HEAP32[status >> 2] = answer.status;
    const bytes = answer.body || new Uint8Array(0);
    const bodyPtr = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, bodyPtr);
    HEAPU8[bodyPtr + bytes.length] = 0;
    HEAP32[body >> 2] = bodyPtr;
    HEAP32[bodyLength >> 2] = bytes.length;
    const text = answer.error || "";
    const size = lengthBytesUTF8(text) + 1;
    const errorPtr = _malloc(size);
    stringToUTF8(text, errorPtr, size);
    HEAP32[error >> 2] = errorPtr;
    return 1;
  },

  // ---- input: what the player did since the last frame, one item a call

  // Kinds: 1 touch began, 2 moved, 3 ended, 4 cancelled (x, y in canvas
  // pixels, y down); 5 committed text, 6 plain keys (ASCII), 7 composition,
  // 8 paste (text malloc'ed); 9 return, 10 backspace, 11 romaji switch.
  solochain_input_take__deps: ["malloc"],
  solochain_input_take: function (kind, x, y, text) {
    const item = window.SolochainPage.takeInput();
    if (!item) return 0;
    const kinds = { began: 1, moved: 2, ended: 3, cancelled: 4, commit: 5, keys: 6, composition: 7, paste: 8 };
    const keys = { return: 9, backspace: 10, romaji: 11 };
    HEAP32[kind >> 2] = item.kind === "touch" ? kinds[item.phase] : item.kind === "key" ? keys[item.key] : kinds[item.kind];
    HEAPF32[x >> 2] = item.x || 0;
    HEAPF32[y >> 2] = item.y || 0;
    let ptr = 0;
    if (item.text !== undefined) {
      const size = lengthBytesUTF8(item.text) + 1;
      ptr = _malloc(size);
      stringToUTF8(item.text, ptr, size);
    }
    HEAP32[text >> 2] = ptr;
    return 1;
  },

  // ---- the writable folder: what an fsync wrote is in IndexedDB before the game goes on

  // The path of an open file when it lies in the writable folder (/data),
  // else null; undefined when fd is no open file.
  $solochainStoredPath: function (fd) {
    let path;
    try {
      path = SYSCALLS.getStreamFromFD(fd).path || "";
    } catch (e) {
      return undefined;
    }
    return /^\/data(\/|$)/.test(path) ? path : null;
  },

  // Every durable write (a settings flush, a replaced file) ends in fsync of
  // the file and its folder. Under /data that starts writing what changed
  // to IndexedDB and returns at once: the page takes no further step of the
  // game (no frame, no input) until the transaction has completed (page.js,
  // folder.commit). Waiting here instead would need Asyncify on every
  // function that may lead to a write, most of the program. Without
  // IndexedDB it fails (EIO). Elsewhere there is nothing to do.
  fd_sync__sig: "ii",
  fd_sync__deps: ["$solochainStoredPath"],
  fd_sync: function (fd) {
    const path = solochainStoredPath(fd);
    if (path === undefined) return 8; // EBADF
    if (path === null) return 0;
    return window.SolochainPage.folder.commit() ? 0 : 29; // EIO
  },

  // SQLite's syncs: the folder goes to IndexedDB at once, but the game's
  // next step does not wait for it (SQLite is built to call fdatasync). Its
  // files then are stored a moment later, in a state SQLite can always
  // recover from, as each store is of the whole folder at one instant
  // between two of SQLite's steps.
  __syscall_fdatasync__deps: ["$solochainStoredPath"],
  __syscall_fdatasync: function (fd) {
    const path = solochainStoredPath(fd);
    if (path === undefined) return -8; // -EBADF
    if (path !== null) window.SolochainPage.folder.sweep();
    return 0;
  },

  // Real time passes while the page does its own work (answers arrive,
  // the browser paints); the game's frames go on afterwards. The one call
  // that suspends the program (Asyncify): only a script's waits for
  // answers lead to it (web/CMakeLists.txt, asyncify_where_it_waits).
  solochain_yield__sig: "vi",
  solochain_yield: function (ms) {
    return Asyncify.handleSleep((wakeUp) => setTimeout(wakeUp, ms));
  },

  // ---- links, sharing, text input, the page

  solochain_open_url: function (url) {
    return window.SolochainPage.openUrl(UTF8ToString(url)) ? 1 : 0;
  },
  solochain_share: function (imagePath, message) {
    window.SolochainPage.share(UTF8ToString(imagePath), UTF8ToString(message));
  },
  solochain_text_input_start: function (x, y, w, h) {
    window.SolochainPage.textField.start(x, y, w, h);
  },
  solochain_text_input_stop: function () {
    window.SolochainPage.textField.stop();
  },
  // Play: the page calls the exported solochain_frame once per animation frame.
  solochain_run_frames: function () {
    window.SolochainPage.runFrames();
  },
  solochain_title_shown: function () {
    window.SolochainPage.titleShown();
  },
  solochain_page_ready: function () {
    window.SolochainPage.hideSplash();
  },
  solochain_script_finished: function (status, message) {
    window.SolochainPage.scriptFinished(status, UTF8ToString(message));
  },
});
