// The script of a live page (zavi-web --live): it reads the board's JSON
// document every few seconds and brings the rows up to date in place, so
// that the scroll position, the focus and a screen reader's place stay.
// A pause button stops it; the line under the list says when the list was
// made, and that it is out of date when the document has stopped changing.
//
// The page gives it what it needs in the block's data attributes: the
// document's address, the seconds between reads, how its rows' ids begin,
// the board the page shows, when the page was made and the age after which
// a list is out of date.
// Each row says which look it has (its kind: c a caller, u a caller whose
// activity is unknown, f a free node; and the number of the colour state it
// starts in) and which state it leaves; templates hold every other look a
// row may need. The texts come from the document, the colours from those
// looks: the colour rules are the page's, not this script's.
(() => {
  "use strict";
  const block = document.querySelector(".zavi[data-live]");
  if (!block || !window.fetch) {
    return;
  }
  const data = block.dataset;
  const rowId = data.rowId;  // a row's id, without its node's number
  const seconds = Math.max(1, Number(data.live));
  const staleAfter = Number(data.staleAfter) * 1000;
  const hideIdle = "hideIdle" in data;
  const gaps = JSON.parse(data.gaps);
  const body = block.querySelector("tbody");
  const time = block.querySelector(".made time");
  const state = block.querySelector(".made .state");
  const pause = block.querySelector(".made .pause");
  const inUse = block.querySelector(".summary .in-use");
  const pageMade = Date.parse(data.made);

  // A free row's look without the gap class of the state it stood in.
  const freeLook = (row, end, text) => {
    const look = row.cloneNode(true);
    const words = look.cells[0];
    for (const name of Array.from(words.classList)) {
      if (/^g\d$/.test(name)) {
        words.classList.remove(name);
      }
    }
    return { row: look, end: Number(end), text };
  };
  // The looks of callers' rows by key, of free rows by node; the rows shown.
  const callerLooks = new Map();
  const freeLooks = new Map();
  const rows = new Map();
  for (const template of block.querySelectorAll("template")) {
    const row = template.content.firstElementChild;
    if (template.dataset.k) {
      callerLooks.set(template.dataset.k, { row, end: Number(template.dataset.e) });
    } else {
      freeLooks.set(Number(template.dataset.node),
                    freeLook(row, template.dataset.e, template.dataset.text));
    }
  }
  for (const row of body.rows) {
    const node = Number(row.id.slice(rowId.length));
    rows.set(node, row);
    if (row.dataset.k.startsWith("f")) {
      freeLooks.set(node, freeLook(row, row.dataset.e, row.dataset.text));
    }
  }

  // What each row of `doc` is to look like, or null when the page cannot
  // show it: another board, node count or last column, or a free node's
  // text it does not know (ZAVI.CFG changed since the page was made).
  const plan = (doc) => {
    if (doc.version !== 1 || doc.board !== data.board || doc.lastFieldKind !== data.lastField ||
        doc.nodes.length !== Number(data.nodes)) {
      return null;
    }
    const steps = [];
    let start = Number(data.start);
    for (const node of doc.nodes) {
      const kind = !node.caller ? "f" : node.activityKnown ? "c" : "u";
      const look = kind === "f" ? freeLooks.get(node.node) : callerLooks.get(kind + start);
      if (!look || (kind === "f" && look.text !== node.text)) {
        return null;
      }
      steps.push({ node, key: kind + start, look, start });
      start = look.end;
    }
    return steps;
  };

  // Brings the rows to the plan, touching only what changed.
  const apply = (steps, doc) => {
    let before = null;
    for (const { node, key, look, start } of steps) {
      let row = rows.get(node.node);
      if (!node.caller && hideIdle) {
        if (row) {
          row.remove();
          rows.delete(node.node);
        }
        continue;
      }
      if (!row || row.dataset.k !== key) {
        const fresh = look.row.cloneNode(true);
        if (!node.caller && gaps[start]) {
          fresh.cells[0].classList.add(gaps[start]);
        }
        if (!row) {
          row = document.createElement("tr");
          row.setAttribute("role", "row");
          row.id = rowId + node.node;
          body.insertBefore(row, before ? before.nextSibling : body.firstChild);
          rows.set(node.node, row);
        }
        row.replaceChildren(...fresh.childNodes);
        row.className = fresh.className;
        row.dataset.k = key;
        row.dataset.e = String(look.end);
        if (node.caller) {
          delete row.dataset.text;
        } else {
          row.dataset.text = look.text;
        }
      }
      if (node.caller) {
        const texts = [node.name, node.city, node.activity, String(node.node),
                       node.speed.text, node.lastField.text];
        texts.forEach((text, index) => {
          if (row.cells[index].textContent !== text) {
            row.cells[index].textContent = text;
          }
        });
      }
      before = row;
    }
    if (inUse.textContent !== String(doc.nodesInUse)) {
      inUse.textContent = String(doc.nodesInUse);
    }
    if (time.dateTime !== doc.made) {
      time.dateTime = doc.made;
      time.textContent = doc.made.replace("T", " ").replace(/([+-]\d\d:\d\d|Z)$/, " $1");
    }
  };

  let paused = false;
  let timer = 0;
  let made = pageMade;
  let clockOffset = 0;  // the server's clock less this one's, as its answers tell
  // Reads that failed in a row: the next waits twice as long after each,
  // up to a minute (never less than the page's own interval), so that a
  // server that is down is not asked every few seconds; the first answer
  // brings the interval back.
  let failures = 0;
  const longestWait = 60;

  const showState = () => {
    const age = Date.now() + clockOffset - made;
    let text = "";
    if (paused) {
      text = " (updates paused)";
    } else if (age > staleAfter) {
      text = " \u2014 out of date: the list has not been renewed for " +
             Math.round(age / 60000) + " minutes; its updates have stopped";
    } else if (failures > 0) {
      text = " (the newest list could not be read)";
    }
    if (state.textContent !== text) {
      state.textContent = text;
    }
  };

  const update = async () => {
    timer = 0;
    try {
      const response = await fetch(data.json, { cache: "no-store" });
      if (!response.ok) {
        throw new Error(response.statusText);
      }
      const serverNow = Date.parse(response.headers.get("Date") || "");
      if (!Number.isNaN(serverNow)) {
        clockOffset = serverNow - Date.now();
      }
      const doc = await response.json();
      const docMade = Date.parse(doc.made);
      if (!paused) {
        const steps = plan(doc);
        if (steps) {
          apply(steps, doc);
          made = docMade;
        } else if (docMade > pageMade) {
          // The board changed beyond its rows; the page written with this
          // document shows it.
          location.reload();
          return;
        }
      }
      failures = 0;
    } catch (error) {
      failures += 1;
    }
    showState();
    schedule();
  };

  const schedule = () => {
    if (!paused && !timer) {
      const wait = failures === 0
                       ? seconds
                       : Math.max(seconds, Math.min(longestWait, seconds * 2 ** failures));
      timer = setTimeout(update, wait * 1000);
    }
  };

  pause.addEventListener("click", () => {
    paused = !paused;
    pause.textContent = paused ? "Resume updates" : "Pause updates";
    if (paused && timer) {
      clearTimeout(timer);
      timer = 0;
    }
    showState();
    if (!paused) {
      update();
    }
  });
  pause.hidden = false;
  setInterval(showState, 15000);
  schedule();
})();
