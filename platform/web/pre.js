// The page half of the browser host, run inside the module before the game
// starts: it reads the page's options, loads the user folder from IndexedDB,
// and holds what C++ calls on the page (drawing, sound, saving the folder).
var zint = (Module.zint = {
  canvas: null,
  view: null,
  sharp: null,
  frames: 0,
  firstFrameAt: 0,
  user: { persistent: false, reason: '', flushes: 0, busy: false, again: false, failed: '' },
  audio: { ctx: null, node: null, rendered: 0 },
});

// Only known options, as "--name value"; C++ checks the values.
Module.arguments = (function () {
  var args = [];
  var q = new URLSearchParams(location.search);
  if (q.has('seed')) args.push('--seed', q.get('seed'));
  if (q.has('test_step')) args.push('--test-step', q.get('test_step'));
  return args;
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/user');
  FS.mount(IDBFS, {}, '/user');
  if (typeof indexedDB === 'undefined' || !indexedDB) {
    zint.user.reason = 'no IndexedDB';
    return;
  }
  // The game reads its save at start-up: hold main until the folder is in.
  addRunDependency('zint-user');
  var done = false;
  var finish = function (reason) {
    if (done) return;
    done = true;
    zint.user.persistent = !reason;
    zint.user.reason = reason || '';
    removeRunDependency('zint-user');
  };
  // Some private modes never answer: play on with a memory-only folder.
  var timer = setTimeout(function () { finish('IndexedDB did not answer'); }, 5000);
  try {
    FS.syncfs(true, function (err) {
      clearTimeout(timer);
      finish(err ? String((err && err.message) || err) : '');
    });
  } catch (e) {
    clearTimeout(timer);
    finish(String(e));
  }
});

// After each atomic write into /user: copy the folder to IndexedDB. One copy
// runs at a time; writes during it are taken by one more copy after it.
zint.flushUser = function () {
  var u = zint.user;
  if (!u.persistent) return;
  if (u.busy) {
    u.again = true;
    return;
  }
  u.busy = true;
  FS.syncfs(false, function (err) {
    u.busy = false;
    if (err) {
      if (!u.failed) console.warn('[warn] user folder: could not save it to IndexedDB: ' + err);
      u.failed = String(err);
    } else {
      u.flushes++;
    }
    if (u.again) {
      u.again = false;
      zint.flushUser();
    }
  });
};

// Tests wait on this: no copy running or owed.
zint.userSettled = function () {
  return !zint.user.busy && !zint.user.again;
};

// The canvas's size in device pixels: the window the screen host fits.
zint.canvasPixels = function () {
  var r = window.devicePixelRatio || 1;
  return [Math.max(0, Math.round(window.innerWidth * r)), Math.max(0, Math.round(window.innerHeight * r))];
};

// The view (w x h, RGBA in the wasm heap) goes to an off-screen canvas, is
// enlarged k times with nearest sampling, and that is drawn to the display
// rectangle with linear filtering: the sharp upscale of the desktop.
zint.present = function (ptr, w, h, k, ox, oy, dw, dh) {
  var c = zint.canvas || (zint.canvas = document.getElementById('screen'));
  var px = zint.canvasPixels();
  if (c.width !== px[0]) c.width = px[0];
  if (c.height !== px[1]) c.height = px[1];
  var v = zint.view || (zint.view = document.createElement('canvas'));
  if (v.width !== w || v.height !== h) {
    v.width = w;
    v.height = h;
  }
  // The frame is handed over once: putImageData reads it straight from the
  // module's memory through a view kept across frames (made again only when
  // the view moves or the memory grows, which replaces the buffer).
  var f = zint.frame;
  if (!f || f.buffer !== HEAPU8.buffer || f.ptr !== ptr || f.image.width !== w || f.image.height !== h) {
    f = zint.frame = {buffer: HEAPU8.buffer, ptr: ptr,
      image: new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4), w, h)};
  }
  v.getContext('2d').putImageData(f.image, 0, 0);
  var s = zint.sharp || (zint.sharp = document.createElement('canvas'));
  if (s.width !== w * k || s.height !== h * k) {
    s.width = w * k;
    s.height = h * k;
  }
  var sc = s.getContext('2d');
  sc.imageSmoothingEnabled = false;
  sc.drawImage(v, 0, 0, w * k, h * k);
  var cc = c.getContext('2d');
  cc.fillStyle = '#000';
  cc.fillRect(0, 0, c.width, c.height);
  cc.imageSmoothingEnabled = true;
  cc.drawImage(s, ox, oy, dw, dh);
  zint.fit = {w: w, h: h, ox: ox, oy: oy, dw: dw, dh: dh};
  zint.frames++;
  if (!zint.firstFrameAt) {
    zint.firstFrameAt = performance.now();
    if (Module.onFirstFrame) Module.onFirstFrame();
  }
};

// Web Audio: a script node pulls the mixer on the page's thread. Browsers
// start the context suspended until the player touches the page; the first
// gesture resumes it, and whatever music was asked for starts then.
zint.audioStart = function (rate) {
  var AC = window.AudioContext || window.webkitAudioContext;
  if (!AC) return 0;
  var ctx;
  try {
    ctx = new AC({ sampleRate: rate });
  } catch (e) {
    return 0;
  }
  if (ctx.sampleRate !== rate) {
    ctx.close();
    return 0;
  }
  var node = ctx.createScriptProcessor(2048, 0, 2);
  node.onaudioprocess = function (ev) {
    var out = ev.outputBuffer;
    var n = out.length;
    var l = out.getChannelData(0);
    var r = out.getChannelData(1);
    var p = Module._zint_web_audio_render(n);
    if (!p) {
      l.fill(0);
      r.fill(0);
      return;
    }
    var f = HEAPF32;
    var at = p >> 2;
    for (var i = 0; i < n; i++) {
      l[i] = f[at + 2 * i];
      r[i] = f[at + 2 * i + 1];
    }
    zint.audio.rendered += n;
  };
  node.connect(ctx.destination);
  zint.audio.ctx = ctx;
  zint.audio.node = node;
  var resume = function () {
    if (ctx.state === 'suspended') ctx.resume();
  };
  ['pointerdown', 'mousedown', 'touchend', 'keydown'].forEach(function (t) {
    window.addEventListener(t, resume, true);
  });
  return 1;
};

zint.audioStop = function () {
  var a = zint.audio;
  if (a.node) a.node.disconnect();
  if (a.ctx) a.ctx.close();
  a.node = null;
  a.ctx = null;
};

// The hosting page's account sheet (window.zintAccount, outside the game).
// The state arrives as a text value; each opening's callback is kept under
// its id until the next opening, and only the latest one reaches the game.
// The page holds the token; the game keeps it only while the page is open.
zint.accountCallbacks = {};
zint.MAX_ACCOUNT_ANSWER = 8192;  // characters; a token is at most 4 KiB
zint.openAccount = function (id, state) {
  var sheet = window.zintAccount;
  if (!sheet || typeof sheet.open !== 'function') return;
  var callback = function (answer) {
    if (zint.accountCallbacks[id] !== callback) return;  // an earlier opening's
    var text = typeof answer === 'string' ? answer : '';
    if (text.length > zint.MAX_ACCOUNT_ANSWER) {
      console.warn('[warn] account: the page answer is too long; ignored');
      return;
    }
    Module.ccall('zint_web_account_answer', null, ['number', 'string'], [id, text]);
  };
  zint.accountCallbacks = {};
  zint.accountCallbacks[id] = callback;
  try {
    sheet.open(state, callback);
  } catch (e) {
    console.warn('[warn] account: the page sheet could not open: ' + e);
  }
};

// The focused text field's hidden input: it sits over the box the game draws
// (so the phone's keyboard and the page's caret land there), raises the
// keyboard its mode asks for, and hands its whole value back after every
// change that is not an unfinished composition. Values pass as arguments.
zint.TEXT_MODES = ['text', 'numeric', 'decimal'];
zint.textPlace = function (x, y, w, h) {
  var f = zint.fit, el = zint.textEl;
  if (!f || !el) return;
  var r = window.devicePixelRatio || 1, sx = f.dw / f.w, sy = f.dh / f.h;
  el.style.left = (f.ox + x * sx) / r + 'px';
  el.style.top = (f.oy + y * sy) / r + 'px';
  el.style.width = Math.max(1, (w * sx) / r) + 'px';
  el.style.height = Math.max(1, (h * sy) / r) + 'px';
};
zint.codePoints = function (s, units) {
  return Array.from(s.slice(0, units)).length;
};
zint.textStart = function (mode, x, y, w, h, text, caret) {
  var el = zint.textEl;
  if (!el) {
    el = zint.textEl = document.createElement('input');
    el.type = 'text';
    el.autocomplete = 'off';
    el.setAttribute('autocapitalize', 'off');
    el.setAttribute('spellcheck', 'false');
    el.style.cssText = 'position:fixed;opacity:0;border:0;padding:0;margin:0;font-size:16px;z-index:1';
    el.addEventListener('compositionstart', function () { zint.composing = true; });
    el.addEventListener('compositionend', function () {
      zint.composing = false;
      zint.textSend();
    });
    el.addEventListener('input', function (ev) {
      if (!zint.composing && !ev.isComposing) zint.textSend();
    });
    el.addEventListener('keydown', function (ev) {
      if (ev.key === 'Enter' && !ev.isComposing) {
        ev.preventDefault();
        Module.ccall('zint_web_text_submit', null, [], []);
      }
    });
    el.addEventListener('blur', function () {
      if (zint.textOn) {
        zint.textOn = false;
        Module.ccall('zint_web_text_lost', null, [], []);
      }
    });
    document.body.appendChild(el);
  }
  el.setAttribute('inputmode', zint.TEXT_MODES[mode] || 'text');
  el.value = text;
  zint.textPlace(x, y, w, h);
  zint.textOn = true;
  el.focus();
  var at = Array.from(text).slice(0, caret).join('').length;
  try { el.setSelectionRange(at, at); } catch (e) {}
};
zint.textSend = function () {
  var el = zint.textEl;
  Module.ccall('zint_web_text_replace', null, ['string', 'number'],
               [el.value, zint.codePoints(el.value, el.selectionStart || 0)]);
};
zint.textArea = function (x, y, w, h) { zint.textPlace(x, y, w, h); };
zint.textSet = function (text, caret) {
  var el = zint.textEl;
  if (!el) return;
  el.value = text;
  var at = Array.from(text).slice(0, caret).join('').length;
  try { el.setSelectionRange(at, at); } catch (e) {}
};
zint.textStop = function () {
  zint.textOn = false;
  if (zint.textEl) zint.textEl.blur();
};
