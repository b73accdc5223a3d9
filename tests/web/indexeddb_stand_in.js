// A small IndexedDB of our own, in memory, for the storage's tests under
// node: the parts of the interface the page's storage uses, with the
// behaviour it relies on, and faults on demand.
//
// - Keys compare as IndexedDB compares them: numbers before strings before
//   arrays, arrays element by element; values are structured clones.
// - Transactions of one database run one after another, each on its own
//   copy of the records, which takes their place when it commits; an
//   aborted transaction leaves nothing behind. Requests run in the order
//   made, each answered in a later turn of the event loop, and a
//   transaction commits once no request is left.
// - `faults` makes the browser's failures: `open` (an error name: opening
//   throws it, as a browser that refuses the storage does), `put(store,
//   value, key)` (an error name to throw from put, or null), and
//   `commit(transaction)` (an error name to abort the transaction with at
//   its commit, or null); `closeOnAbort` closes every connection after a
//   commit failed, as Chromium does when the disk is full. What a request's
//   handler throws aborts its transaction, as in a browser.
'use strict';

const ORDER = { number: 1, string: 3, array: 5 };

function keyType(key) {
  if (Array.isArray(key)) return 'array';
  if (typeof key === 'number' && !Number.isNaN(key)) return 'number';
  if (typeof key === 'string') return 'string';
  return null;
}

function validKey(key) {
  const type = keyType(key);
  return type === 'array' ? key.every(validKey) : type !== null;
}

// -1, 0 or 1 as `a` sorts before, with or after `b`.
function compareKeys(a, b) {
  const ta = ORDER[keyType(a)];
  const tb = ORDER[keyType(b)];
  if (ta !== tb) return ta < tb ? -1 : 1;
  if (Array.isArray(a)) {
    for (let i = 0; i < Math.min(a.length, b.length); ++i) {
      const c = compareKeys(a[i], b[i]);
      if (c) return c;
    }
    return a.length === b.length ? 0 : a.length < b.length ? -1 : 1;
  }
  return a === b ? 0 : a < b ? -1 : 1;
}

class KeyRange {
  constructor(lower, upper, lowerOpen, upperOpen) {
    this.lower = lower;
    this.upper = upper;
    this.lowerOpen = !!lowerOpen;
    this.upperOpen = !!upperOpen;
  }

  static bound(lower, upper, lowerOpen, upperOpen) {
    if (!validKey(lower) || !validKey(upper) || compareKeys(lower, upper) > 0) {
      throw new DOMException('bad range', 'DataError');
    }
    return new KeyRange(lower, upper, lowerOpen, upperOpen);
  }

  static only(key) {
    return new KeyRange(key, key, false, false);
  }

  includes(key) {
    if (this.lower !== undefined) {
      const c = compareKeys(key, this.lower);
      if (c < 0 || (c === 0 && this.lowerOpen)) return false;
    }
    if (this.upper !== undefined) {
      const c = compareKeys(key, this.upper);
      if (c > 0 || (c === 0 && this.upperOpen)) return false;
    }
    return true;
  }
}

// A key or a range as a range; undefined for every key.
function rangeOf(query) {
  if (query === undefined || query === null) return new KeyRange(undefined, undefined);
  if (query instanceof KeyRange) return query;
  if (!validKey(query)) throw new DOMException('bad key', 'DataError');
  return KeyRange.only(query);
}

function later(work) {
  setImmediate(work);
}

class Request {
  constructor(source, transaction) {
    this.source = source;
    this.transaction = transaction;
    this.result = undefined;
    this.error = null;
    this.readyState = 'pending';
    this.onsuccess = null;
    this.onerror = null;
  }
}

function fire(target, handler, event) {
  if (typeof target[handler] === 'function') target[handler](event);
}

class Cursor {
  constructor(store, request, range, direction, withValues) {
    this.store = store;
    this.request = request;
    this.range = range;
    this.direction = direction || 'next';
    this.withValues = withValues;
    this.key = undefined;
    this.primaryKey = undefined;
    this.value = undefined;
    this.target = undefined;  // where continue(key) asked to go
  }

  // Move to the next record in the cursor's direction; false at the end.
  step() {
    const entries = this.store.entries();
    const forward = this.direction === 'next';
    const ordered = forward ? entries : entries.slice().reverse();
    const found = ordered.find((entry) => {
      if (!this.range.includes(entry.key)) return false;
      if (this.key !== undefined) {
        const c = compareKeys(entry.key, this.key);
        if (forward ? c <= 0 : c >= 0) return false;
      }
      if (this.target !== undefined) {
        const c = compareKeys(entry.key, this.target);
        if (forward ? c < 0 : c > 0) return false;
      }
      return true;
    });
    this.target = undefined;
    if (!found) return false;
    this.key = found.key;
    this.primaryKey = found.key;
    this.value = this.withValues ? structuredClone(found.value) : undefined;
    return true;
  }

  continue(key) {
    if (key !== undefined) {
      if (!validKey(key)) throw new DOMException('bad key', 'DataError');
      this.target = key;
    }
    this.store.transaction.queue(this.request, () => (this.step() ? this : null));
  }

  delete() {
    const key = this.key;
    return this.store.transaction.queue(new Request(this.store, this.store.transaction),
                                        () => this.store.remove(rangeOf(key)));
  }
}

class ObjectStore {
  constructor(transaction, name) {
    this.transaction = transaction;
    this.name = name;
  }

  entries() {
    return this.transaction.records.get(this.name);
  }

  request(work) {
    return this.transaction.queue(new Request(this, this.transaction), work);
  }

  remove(range) {
    const entries = this.entries();
    for (let i = entries.length - 1; i >= 0; --i) {
      if (range.includes(entries[i].key)) entries.splice(i, 1);
    }
    return undefined;
  }

  put(value, key) {
    this.transaction.writable();
    if (!validKey(key)) throw new DOMException('bad key', 'DataError');
    const faults = this.transaction.db.standIn.faults;
    const refused = faults.put && faults.put(this.name, value, key);
    if (refused) throw new DOMException('refused by the stand-in', refused);
    const copy = { key: structuredClone(key), value: structuredClone(value) };
    return this.request(() => {
      const entries = this.entries();
      let at = 0;
      while (at < entries.length && compareKeys(entries[at].key, copy.key) < 0) ++at;
      if (at < entries.length && compareKeys(entries[at].key, copy.key) === 0) {
        entries[at] = copy;
      } else {
        entries.splice(at, 0, copy);
      }
      return copy.key;
    });
  }

  delete(query) {
    this.transaction.writable();
    const range = rangeOf(query);
    return this.request(() => this.remove(range));
  }

  get(query) {
    const range = rangeOf(query);
    return this.request(() => {
      const found = this.entries().find((entry) => range.includes(entry.key));
      return found ? structuredClone(found.value) : undefined;
    });
  }

  getAll(query) {
    const range = rangeOf(query);
    return this.request(() => this.entries().filter((entry) => range.includes(entry.key))
      .map((entry) => structuredClone(entry.value)));
  }

  getAllKeys(query) {
    const range = rangeOf(query);
    return this.request(() => this.entries().filter((entry) => range.includes(entry.key))
      .map((entry) => structuredClone(entry.key)));
  }

  openCursor(query, direction) {
    return this.cursor(query, direction, true);
  }

  openKeyCursor(query, direction) {
    return this.cursor(query, direction, false);
  }

  cursor(query, direction, withValues) {
    const range = rangeOf(query);
    const request = new Request(this, this.transaction);
    const cursor = new Cursor(this, request, range, direction, withValues);
    return this.transaction.queue(request, () => (cursor.step() ? cursor : null));
  }
}

class Transaction {
  constructor(connection, names, mode, upgrade) {
    this.db = connection;
    this.names = names;
    this.mode = mode;
    this.upgrade = !!upgrade;
    this.pending = [];
    this.state = 'waiting';   // waiting, running, done
    this.error = null;
    this.oncomplete = null;
    this.onerror = null;
    this.onabort = null;
    this.records = null;
    this.running = false;
  }

  objectStore(name) {
    if (!this.db.database.stores.has(name) || (!this.upgrade && this.names.indexOf(name) < 0)) {
      throw new DOMException('no such store: ' + name, 'NotFoundError');
    }
    return new ObjectStore(this, name);
  }

  writable() {
    if (this.state === 'done') throw new DOMException('finished', 'TransactionInactiveError');
    if (this.mode === 'readonly') throw new DOMException('read only', 'ReadOnlyError');
  }

  queue(request, work) {
    if (this.state === 'done' || this.committing) {
      throw new DOMException('finished', 'TransactionInactiveError');
    }
    request.readyState = 'pending';
    this.pending.push([request, work]);
    if (this.state === 'running') this.schedule();
    return request;
  }

  // Begin on a copy of the database's records.
  begin() {
    this.state = 'running';
    this.records = new Map();
    for (const [name, entries] of this.db.database.stores) this.records.set(name, entries.slice());
    this.schedule();
  }

  schedule() {
    if (this.running) return;
    this.running = true;
    later(() => {
      this.running = false;
      this.next();
    });
  }

  next() {
    if (this.state !== 'running') return;
    if (!this.pending.length) {
      this.end();
      return;
    }
    const [request, work] = this.pending.shift();
    let result;
    try {
      result = work();
    } catch (error) {
      request.readyState = 'done';
      request.error = error;
      let prevented = false;
      const event = { type: 'error', target: request, preventDefault: () => { prevented = true; } };
      fire(request, 'onerror', event);
      if (!prevented) fire(this, 'onerror', event);
      if (!prevented) this.fail(error);
      else this.schedule();
      return;
    }
    request.readyState = 'done';
    request.result = result;
    try {
      fire(request, 'onsuccess', { type: 'success', target: request });
    } catch (error) {
      // As a browser does with what a handler throws.
      this.fail(new DOMException(String(error), 'AbortError'));
      return;
    }
    this.schedule();
  }

  // Commit, or abort with the fault the stand-in was given.
  end() {
    const faults = this.db.standIn.faults;
    const refused = this.mode !== 'readonly' && faults.commit && faults.commit(this);
    if (refused) {
      this.fail(new DOMException('refused by the stand-in', refused));
      // After the abort event, as Chromium closes its connections.
      if (this.db.standIn.faults.closeOnAbort) later(() => this.db.standIn.closeAll());
      return;
    }
    if (this.db.closed && !this.upgrade) {
      this.fail(new DOMException('connection closed', 'UnknownError'));
      return;
    }
    if (this.mode !== 'readonly') this.db.database.stores = this.records;
    this.finish();
    fire(this, 'oncomplete', { type: 'complete', target: this });
  }

  fail(error) {
    if (this.state === 'done') return;
    this.error = error;
    this.finish();
    later(() => fire(this, 'onabort', { type: 'abort', target: this }));
  }

  finish() {
    this.state = 'done';
    this.pending = [];
    this.db.database.finished(this);
  }

  // No request may follow; it commits once those made are answered.
  commit() {
    if (this.state === 'done') throw new DOMException('finished', 'InvalidStateError');
    this.committing = true;
  }

  abort() {
    if (this.state === 'done') throw new DOMException('finished', 'InvalidStateError');
    this.fail(new DOMException('aborted', 'AbortError'));
  }
}

// One database: its version, its stores, and its transactions in turn.
class Database {
  constructor() {
    this.version = 0;
    this.stores = new Map();
    this.waiting = [];
    this.current = null;
  }

  run(transaction) {
    this.waiting.push(transaction);
    this.start();
  }

  start() {
    if (this.current || !this.waiting.length) return;
    this.current = this.waiting.shift();
    this.current.begin();
  }

  finished(transaction) {
    if (this.current !== transaction) return;
    this.current = null;
    later(() => this.start());
  }
}

class Connection {
  constructor(standIn, name, database) {
    this.standIn = standIn;
    this.name = name;
    this.database = database;
    this.closed = false;
    this.onclose = null;
    this.onversionchange = null;
    this.listeners = [];
    const names = () => [...database.stores.keys()];
    this.objectStoreNames = { contains: (store) => names().indexOf(store) >= 0 };
  }

  get version() {
    return this.database.version;
  }

  createObjectStore(name) {
    this.database.stores.set(name, []);
    if (this.upgrading) this.upgrading.records.set(name, []);
    return this.upgrading.objectStore(name);
  }

  transaction(names, mode) {
    if (this.closed) throw new DOMException('closed', 'InvalidStateError');
    const list = Array.isArray(names) ? names : [names];
    for (const name of list) {
      if (!this.database.stores.has(name)) throw new DOMException(name, 'NotFoundError');
    }
    const transaction = new Transaction(this, list, mode || 'readonly');
    this.database.run(transaction);
    return transaction;
  }

  close() {
    this.closed = true;
  }

  // Closed by the browser, as when the disk is full: its close event fires.
  closeByBrowser() {
    if (this.closed) return;
    this.closed = true;
    const event = { type: 'close', target: this };
    fire(this, 'onclose', event);
    this.listeners.forEach((listener) => listener(event));
  }

  addEventListener(type, listener) {
    if (type === 'close') this.listeners.push(listener);
  }

  removeEventListener(type, listener) {
    this.listeners = this.listeners.filter((l) => l !== listener);
  }
}

// The IndexedDB of one browser profile: what the page gets as indexedDB.
class IndexedDBStandIn {
  constructor() {
    this.databases = new Map();
    this.connections = [];
    this.faults = { open: null, put: null, commit: null, closeOnAbort: false };
    this.IDBKeyRange = KeyRange;
  }

  open(name, version) {
    if (this.faults.open) throw new DOMException('refused by the stand-in', this.faults.open);
    const request = new Request(null, null);
    later(() => {
      if (!this.databases.has(name)) this.databases.set(name, new Database());
      const database = this.databases.get(name);
      const wanted = version === undefined ? Math.max(database.version, 1) : version;
      if (wanted < database.version) {
        request.error = new DOMException('older version', 'VersionError');
        fire(request, 'onerror', { type: 'error', target: request, preventDefault() {} });
        return;
      }
      const connection = new Connection(this, name, database);
      this.connections.push(connection);
      request.result = connection;
      if (wanted === database.version) {
        fire(request, 'onsuccess', { type: 'success', target: request });
        return;
      }
      const old = database.version;
      const upgrade = new Transaction(connection, [], 'versionchange', true);
      connection.upgrading = upgrade;
      request.transaction = upgrade;
      upgrade.oncomplete = () => {
        connection.upgrading = null;
        request.transaction = null;
        fire(request, 'onsuccess', { type: 'success', target: request });
      };
      upgrade.onabort = () => {
        request.error = upgrade.error;
        fire(request, 'onerror', { type: 'error', target: request, preventDefault() {} });
      };
      // The upgrade's requests are made in the handler, once it has begun.
      const begin = upgrade.begin.bind(upgrade);
      upgrade.begin = () => {
        begin();
        database.version = wanted;
        fire(request, 'onupgradeneeded', { type: 'upgradeneeded', target: request,
                                           oldVersion: old, newVersion: wanted });
      };
      database.run(upgrade);
    });
    return request;
  }

  // Every open connection closed by the browser.
  closeAll() {
    this.connections.forEach((connection) => connection.closeByBrowser());
  }

  // The records of `store` in database `name` as [key, value] pairs.
  records(store, name) {
    const database = this.databases.get(name || 'zolm');
    if (!database || !database.stores.has(store)) return [];
    return database.stores.get(store).map((entry) => [entry.key, entry.value]);
  }

  // Put a record as another program would, outside any transaction.
  putRecord(store, key, value, name) {
    const database = this.databases.get(name || 'zolm');
    const entries = database.stores.get(store);
    const copy = { key: structuredClone(key), value: structuredClone(value) };
    const at = entries.findIndex((entry) => compareKeys(entry.key, key) >= 0);
    if (at >= 0 && compareKeys(entries[at].key, key) === 0) {
      entries[at] = copy;
    } else {
      entries.splice(at < 0 ? entries.length : at, 0, copy);
    }
  }
}

module.exports = { IndexedDBStandIn, compareKeys };
