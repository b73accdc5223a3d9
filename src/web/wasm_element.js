// The program's WebAssembly, which the build moved out of this script into
// the element zolm-wasm before it (pack_page.py), so that the script the
// browser parses holds none of it. The browser decodes and compiles it
// beside the page's own start, off the page's thread (a data: address
// read as a stream; where it cannot, it is decoded here); the program is
// made from it once the page's own start (page.js) is done, as the program
// draws into that page.
'use strict';

(function () {
  var element = document.getElementById('zolm-wasm');
  if (!element) return;
  var text = element.content.textContent;
  element.remove();
  var decoded = function () {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  };
  var compiled = typeof fetch === 'function' && WebAssembly.compileStreaming ?
    WebAssembly.compileStreaming(fetch('data:application/wasm;base64,' + text))
      .catch(function () { return WebAssembly.compile(decoded()); }) :
    WebAssembly.compile(decoded());
  var started = new Promise(function (resolve) { Module.zolmPageStarted = resolve; });
  Module.instantiateWasm = function (imports, receive) {
    Promise.all([compiled, started]).then(function (got) {
      return WebAssembly.instantiate(got[0], imports).then(function (instance) {
        receive(instance, got[0]);
      });
    }).catch(function (error) { abort(error); });
    return {};
  };
})();
