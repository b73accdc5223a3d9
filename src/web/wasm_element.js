// The program's WebAssembly, which the build moved out of this script into
// the element zolm-wasm before it (pack_page.py), so that the script the
// browser parses holds none of it. The program is made from it once the
// page's own start (page.js) is done, as the program draws into that page.
//
// - Where the browser compiles a module on the page's thread (as Chromium
//   and Firefox do for one of this size, with their lazy compilation in
//   about a millisecond), the program is made and started within this
//   script: its first screen is drawn before the browser's first frame,
//   and no task or frame waits between the script and the program.
// - Elsewhere the module is compiled beside the page's start, off its
//   thread, and the program made from it once both are done.
'use strict';

(function () {
  var element = document.getElementById('zolm-wasm');
  if (!element) return;
  var text = element.content.textContent;
  element.remove();
  var decoded = function () {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  };
  var pageStarted = false;
  var started = new Promise(function (resolve) {
    Module.zolmPageStarted = function () {
      pageStarted = true;
      resolve();
    };
  });
  // `make()` on the page's thread, or null where the browser refuses that
  // for a module of this size.
  var here = function (make) {
    try {
      return make();
    } catch (refused) {
      return null;
    }
  };
  Module.instantiateWasm = function (imports, receive) {
    var module = pageStarted ? here(function () { return new WebAssembly.Module(decoded()); }) : null;
    var instance = module && here(function () { return new WebAssembly.Instance(module, imports); });
    if (instance) {
      receive(instance, module);
      return {};
    }
    var compiled = module ? Promise.resolve(module) : WebAssembly.compile(decoded());
    Promise.all([compiled, started]).then(function (got) {
      return WebAssembly.instantiate(got[0], imports).then(function (instance) {
        receive(instance, got[0]);
      });
    }).catch(function (error) { abort(error); });
    return {};
  };
})();
