// Linked into zolm-test.html only, before every script of the page, which
// starts using the storage as soon as it runs: a page address whose hash
// holds storage-refused (#...&storage-refused) gets an IndexedDB that
// refuses every database, as a browser that keeps nothing does.
'use strict';

if (location.hash.substring(1).split('&').indexOf('storage-refused') >= 0) {
  indexedDB.open = function () { throw new DOMException('refused by the test', 'SecurityError'); };
}
