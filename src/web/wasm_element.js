// The program's WebAssembly, which the build moved out of this script into
// the element zolm-wasm before it (pack_page.py), so that the script the
// browser parses holds none of it. It is decoded once and compiled while
// the page goes on starting; the program is made from it once the page's
// own start (page.js) is done, as the program draws into that page.
'use strict';

(function () {
  var element = document.getElementById('zolm-wasm');
  if (!element) return;
  var binary = atob(element.content.textContent);
  element.remove();
  var bytes = new Uint8Array(binary.length);
  for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  var compiled = WebAssembly.compile(bytes);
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
