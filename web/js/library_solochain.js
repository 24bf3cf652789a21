// The C side of the page (page.js): what the web platform's C++ calls. Each
// function only converts its arguments and hands over to window.SolochainPage.
// Strings are UTF-8 in the WebAssembly memory; a returned buffer is malloc'ed
// here and freed by the caller.
mergeInto(LibraryManager.library, {
  // ---- text: glyphs by the browser's canvas, with the game's font as a FontFace

  $solochainText__deps: ["malloc"],
  $solochainText: {
    canvas: null,
    context(width, height) {
      if (!this.canvas) {
        this.canvas = typeof OffscreenCanvas !== "undefined" ? new OffscreenCanvas(1, 1) : document.createElement("canvas");
      }
      if (width !== undefined && (this.canvas.width < width || this.canvas.height < height)) {
        this.canvas.width = Math.max(this.canvas.width, width);
        this.canvas.height = Math.max(this.canvas.height, height);
      }
      return this.canvas.getContext("2d", { willReadFrequently: true });
    },
    font(path, size) {
      const families = (window.SolochainPage && window.SolochainPage.fontFamilies) || new Map();
      const family = families.get(path) || "sans-serif";
      return size + "px " + (family === "sans-serif" ? family : '"' + family + '"');
    },
  },

  // The face's line metrics in pixels: ascent, descent (positive, below the
  // baseline) and the advance from one line to the next. False when the face
  // is not known to the page.
  solochain_text_metrics__deps: ["$solochainText"],
  solochain_text_metrics: function (path, size, out) {
    const file = UTF8ToString(path);
    const families = (window.SolochainPage && window.SolochainPage.fontFamilies) || new Map();
    if (!families.has(file)) return 0;
    const ctx = solochainText.context();
    ctx.font = solochainText.font(file, size);
    const m = ctx.measureText("");
    const ascent = m.fontBoundingBoxAscent;
    const descent = m.fontBoundingBoxDescent;
    HEAPF32[out >> 2] = ascent;
    HEAPF32[(out >> 2) + 1] = descent;
    HEAPF32[(out >> 2) + 2] = ascent + descent;
    return 1;
  },

  // The pen position after each character of text (count floats into out):
  // out[i] is the width of the first i + 1 characters, kerning included.
  // Returns the number of characters written.
  solochain_text_advances__deps: ["$solochainText"],
  solochain_text_advances: function (path, size, text, out, capacity) {
    const ctx = solochainText.context();
    ctx.font = solochainText.font(UTF8ToString(path), size);
    const chars = Array.from(UTF8ToString(text));
    const n = Math.min(chars.length, capacity);
    let prefix = "";
    for (let i = 0; i < n; i++) {
      prefix += chars[i];
      HEAPF32[(out >> 2) + i] = ctx.measureText(prefix).width;
    }
    return n;
  },

  // One line drawn white on transparent (the engine tints it), with an
  // optional outline of the given width around it in its own colour; the
  // RGBA pixels (straight alpha) are malloc'ed, size in outSize[0..1], the
  // baseline's offset from the top in outSize[2].
  solochain_text_rasterize__deps: ["$solochainText", "malloc"],
  solochain_text_rasterize: function (path, size, text, outline, outlineRgba, outSize) {
    const file = UTF8ToString(path);
    const line = UTF8ToString(text);
    let ctx = solochainText.context();
    const font = solochainText.font(file, size);
    ctx.font = font;
    const m = ctx.measureText(line);
    const ascent = Math.ceil(m.fontBoundingBoxAscent);
    const descent = Math.ceil(m.fontBoundingBoxDescent);
    const pad = Math.ceil(outline);
    const width = Math.max(1, Math.ceil(m.width) + 2 * pad);
    const height = Math.max(1, ascent + descent + 2 * pad);
    ctx = solochainText.context(width, height);
    ctx.clearRect(0, 0, width, height);
    ctx.font = font;
    ctx.textBaseline = "alphabetic";
    ctx.textAlign = "left";
    if (outline > 0) {
      const c = outlineRgba >>> 0;
      ctx.lineJoin = "round";
      ctx.lineWidth = 2 * outline;
      ctx.strokeStyle = "rgba(" + ((c >>> 24) & 255) + "," + ((c >>> 16) & 255) + "," + ((c >>> 8) & 255) + "," + (c & 255) / 255 + ")";
      ctx.strokeText(line, pad, pad + ascent);
    }
    ctx.fillStyle = "#fff";
    ctx.fillText(line, pad, pad + ascent);
    const pixels = ctx.getImageData(0, 0, width, height).data;
    const ptr = _malloc(pixels.length);
    if (!ptr) return 0;
    HEAPU8.set(pixels, ptr);
    HEAP32[outSize >> 2] = width;
    HEAP32[(outSize >> 2) + 1] = height;
    HEAP32[(outSize >> 2) + 2] = pad + ascent;
    return ptr;
  },

  // ---- sound: Web Audio, started by the first touch

  solochain_audio_decode: function (id, bytes, length) {
    window.SolochainPage.audio.decode(id, HEAPU8.slice(bytes, bytes + length));
  },
  solochain_audio_play: function (id, pitch, pan, gain) {
    window.SolochainPage.audio.play(id, pitch, pan, gain);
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

  // The next answer that has come in, if any: its request id, whether it
  // succeeded, the HTTP status, and malloc'ed body and error text.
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
    const item = window.SolochainPage.input.shift();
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

  // ---- the writable folder: a commit returns once IndexedDB has the file

  solochain_storage_commit__sig: "ii",
  solochain_storage_commit: function (path) {
    const relative = UTF8ToString(path).replace(/^\/data\/?/, "");
    return Asyncify.handleAsync(() => window.SolochainPage.folder.commit(relative).then((ok) => (ok ? 1 : 0)));
  },

  // Real time passes while the page does its own work (answers arrive,
  // the browser paints); the game's frames go on afterwards.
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
