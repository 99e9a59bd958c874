// The page's side of the web widget set (Page.h): its elements, and the
// user's input queued for the program's message loop, which takes one event
// at a time whenever it waits.
mergeInto(LibraryManager.library, {
  $Page: {
    elements: [null],
    queue: [],
    wake: null,
    // The box while one is up.
    modal: null,

    add: function (record) {
      Page.elements.push(record);
      return Page.elements.length - 1;
    },
    place: function (style, left, top, width, height) {
      style.left = left + 'px';
      style.top = top + 'px';
      style.width = width + 'px';
      style.height = height + 'px';
    },
    node: function (element) {
      var record = Page.elements[element];
      return record && record.node;
    },
    client: function (element) {
      var record = Page.elements[element];
      return record && (record.client || record.node);
    },
    make: function (tag, className) {
      var node = document.createElement(tag);
      if (className) node.className = className;
      return node;
    },
    post: function (type, target, a, b) {
      Page.queue.push([type, target, a || 0, b || 0]);
      Page.deliver();
    },
    // Handed over on a task of its own: a click's own handling (a radio
    // input's check put back when the click is cancelled) is over by then.
    deliver: function () {
      if (!Page.wake || !Page.queue.length || Page.delivering) return;
      Page.delivering = true;
      if (!Page.channel) {
        Page.channel = new MessageChannel();
        Page.channel.port1.onmessage = function () {
          Page.delivering = false;
          var wake = Page.wake;
          if (!wake || !Page.queue.length) return;
          Page.wake = null;
          wake(Page.queue.shift());
        };
      }
      Page.channel.port2.postMessage(0);
    },
    rgb: function (packed) {
      return packed < 0 ? '' : '#' + (packed | 0x1000000).toString(16).slice(1);
    },
    probe: null,
    systemColor: function (name) {
      if (!Page.probe) {
        Page.probe = Page.make('span', 'probe');
        document.body.appendChild(Page.probe);
      }
      Page.probe.style.color = name;
      var parts = getComputedStyle(Page.probe).color.match(/[\d.]+/g) || [0, 0, 0];
      return (parts[0] << 16) | (parts[1] << 8) | (parts[2] | 0);
    },
    // The families forms name by their classic Windows names, with ones of
    // the same metrics that browsers have.
    family: function (name) {
      var same = {
        'MS Sans Serif': 'Arial, "Liberation Sans", sans-serif',
        'Times New Roman': '"Times New Roman", "Liberation Serif", serif',
        'Courier New': '"Courier New", "Liberation Mono", monospace'
      }[name];
      return same || '"' + name.replace(/"/g, '') + '", Arial, "Liberation Sans", sans-serif';
    },
    windowOf: function (node) {
      return node && node.closest && node.closest('.window');
    },
    // The element Tab would reach in the window: the browser's focus while
    // it is in the window, the last one it had there while a box is up.
    focusIn: function (node) {
      var win = Page.windowOf(node);
      if (!win) return null;
      var active = document.activeElement;
      return win.contains(active) ? active : win.lastFocus || null;
    },
    items: function (record) {
      return record.items || [];
    },
    // The font a node shows its text in: its own, or the nearest set above it.
    fontOf: function (node) {
      for (var at = node; at && at.style; at = at.parentNode) {
        if (at.style.fontFamily) return at.style;
      }
      return null;
    },
    // Texts measured apart, in a box whose layout touches nothing else:
    // windows are laid out once, when they are shown.
    measured: function (node) {
      var font = Page.fontOf(node);
      if (font) {
        ['fontFamily', 'fontSize', 'fontWeight', 'fontStyle'].forEach(function (name) {
          if (!node.style[name]) node.style[name] = font[name];
        });
      }
      document.getElementById('measure').appendChild(node);
      var box = node.getBoundingClientRect();
      node.remove();
      return box;
    },
    measure: function (node, wrap, width) {
      var copy = node.cloneNode(true);
      copy.removeAttribute('id');
      copy.style.left = copy.style.top = '0px';
      copy.style.height = 'auto';
      copy.style.width = wrap ? width + 'px' : 'max-content';
      copy.style.whiteSpace = wrap ? 'normal' : 'pre';
      var fonts = Page.fontOf(node);
      if (fonts && !copy.style.fontFamily) {
        ['fontFamily', 'fontSize', 'fontWeight', 'fontStyle'].forEach(function (name) { copy.style[name] = fonts[name]; });
      }
      var box = Page.measured(copy);
      return [Math.ceil(box.width), Math.ceil(box.height)];
    },
    // A caption's '&' marks the letter that presses the control; '&&' is a plain '&'.
    setCaption: function (node, text) {
      node.textContent = '';
      var plain = '', letter = '';
      for (var i = 0; i < text.length; ++i) {
        if (text[i] === '&' && i + 1 < text.length) {
          ++i;
          if (text[i] !== '&' && !letter) {
            letter = text[i];
            if (plain) node.appendChild(document.createTextNode(plain));
            plain = '';
            var mark = document.createElement('u');
            mark.textContent = letter;
            node.appendChild(mark);
            continue;
          }
        }
        plain += text[i];
      }
      if (plain) node.appendChild(document.createTextNode(plain));
      if (letter) node.setAttribute('aria-keyshortcuts', 'Alt+' + letter.toUpperCase());
      else node.removeAttribute('aria-keyshortcuts');
    },
    // What the user did on the window drawn ahead, done again on the window
    // now that it is up: a click where it was made, a key where the focus is.
    takeHeld: function (win) {
      var held = Module.held || [];
      Module.held = null;
      held.forEach(function (input) {
        var focus = document.activeElement;
        if (input.type === 'click') {
          var target = document.elementFromPoint(input.x, input.y);
          if (target && win.contains(target)) target.click();
        } else if (input.key === 'Tab') {
          Page.tabFrom(win, focus, input.shiftKey);
        } else if (input.key === ' ' && win.contains(focus) && (focus.tagName === 'BUTTON' || focus.type === 'radio')) {
          focus.click();
        } else {
          (win.contains(focus) ? focus : win).dispatchEvent(new KeyboardEvent('keydown', {
            key: input.key, code: input.code, altKey: input.altKey, shiftKey: input.shiftKey,
            repeat: input.repeat, bubbles: true, cancelable: true}));
        }
      });
    },
    // The browser's own move of the focus by Tab, among the window's stops.
    tabFrom: function (win, focus, back) {
      var stops = Array.prototype.filter.call(win.querySelectorAll('button, input'), function (node) {
        return node.tabIndex >= 0 && !node.matches(':disabled');
      });
      var order = function (node) { return node.tabIndex || Infinity; };
      stops.sort(function (a, b) { return order(a) - order(b); });
      var at = stops.indexOf(focus);
      var next = at < 0 ? (back ? stops.length - 1 : 0) : at + (back ? -1 : 1);
      if (stops[next]) stops[next].focus();
      else if (focus) focus.blur();
    },
    describe: function (node, description) {
      if (description) node.setAttribute('aria-description', description);
      else node.removeAttribute('aria-description');
    }
  },

  PageMake__deps: ['$Page'],
  PageMake: function (kind, target) {
    var record = {kind: kind, target: target};
    var element = Page.add(record);
    var id = 'e' + element;
    var node;
    if (kind === 0) {
      node = Page.make('section', 'window');
      node.hidden = true;
      var bar = Page.make('div', 'titlebar');
      record.icon = Page.make('img', 'icon');
      record.icon.alt = '';
      if (Page.icon) record.icon.src = Page.icon;
      record.caption = Page.make('span', 'caption');
      record.caption.id = id + 'c';
      var close = Page.make('button', 'closebox');
      close.type = 'button';
      close.tabIndex = -1;
      close.setAttribute('aria-label', '\u0417\u0430\u043a\u0440\u044b\u0442\u044c');
      close.addEventListener('click', function () { Page.post(3, target); });
      bar.append(record.icon, record.caption, close);
      record.client = Page.make('div', 'client');
      node.append(bar, record.client);
      node.setAttribute('aria-labelledby', record.caption.id);
      node.addEventListener('focusin', function (event) { node.lastFocus = event.target; });
      // The form's keyboard rules take every letter and digit, Alt with any
      // character, an arrow on an item and Enter on a button; the browser
      // has the others. The
      // answer is needed now, before the program has seen the key.
      node.addEventListener('keydown', function (event) {
        if (event.ctrlKey || event.metaKey || event.isComposing) return;
        var arrow = {ArrowLeft: -1, ArrowRight: -2, ArrowUp: -3, ArrowDown: -4}[event.key];
        if (arrow) {
          if (event.altKey) return;
          if (event.target.type === 'radio') event.preventDefault();
          Page.post(2, target, arrow, 0);
          return;
        }
        // Enter on a button: the form presses it, once however long it is held.
        if (event.key === 'Enter' && !event.altKey) {
          if (event.target.tagName !== 'BUTTON') return;
          event.preventDefault();
          Page.post(2, target, event.repeat ? -6 : -5, 0);
          return;
        }
        var key = event.key;
        if ([...key].length !== 1 || (!event.altKey && !/\p{L}|\p{N}/u.test(key))) return;
        event.preventDefault();
        Page.post(2, target, key.codePointAt(0), event.altKey ? 1 : 0);
      });
      document.getElementById('screen').appendChild(node);
    } else if (kind === 1) {
      node = Page.make('span', 'label');
    } else if (kind === 2) {
      node = Page.make('div', 'panel');
      node.setAttribute('role', 'status');
    } else if (kind === 3) {
      node = Page.make('button', 'button');
      node.type = 'button';
      record.text = Page.make('span', 'text');
      node.appendChild(record.text);
      node.addEventListener('click', function () { Page.post(0, target); });
    } else {
      node = Page.make('fieldset', 'group');
      node.setAttribute('role', 'radiogroup');
      record.legend = Page.make('legend');
      record.legend.hidden = true;
      node.appendChild(record.legend);
      record.orders = [];
    }
    node.id = id;
    record.node = node;
    return element;
  },

  PageDestroy__deps: ['$Page'],
  PageDestroy: function (element) {
    var record = Page.elements[element];
    if (!record) return;
    record.node.remove();
    Page.elements[element] = null;
    Page.queue = Page.queue.filter(function (event) { return event[1] !== record.target; });
  },

  PageSetParent__deps: ['$Page'],
  PageSetParent: function (element, parent) {
    var node = Page.node(element);
    if (parent) Page.client(parent).appendChild(node);
    else node.remove();
  },

  PageSetBounds__deps: ['$Page'],
  PageSetBounds: function (element, left, top, width, height) {
    Page.place(Page.node(element).style, left, top, width, height);
  },

  PageSetEnabled__deps: ['$Page'],
  PageSetEnabled: function (element, enabled) {
    var record = Page.elements[element];
    if (record.kind === 3 || record.kind === 4) record.node.disabled = !enabled;
    else record.node.classList.toggle('disabled', !enabled);
  },

  PageSetFont__deps: ['$Page'],
  PageSetFont: function (element, family, pixels, style) {
    var css = Page.node(element).style;
    css.fontFamily = Page.family(UTF8ToString(family));
    css.fontSize = pixels + 'px';
    css.fontWeight = style & 1 ? 'bold' : 'normal';
    css.fontStyle = style & 2 ? 'italic' : 'normal';
    css.textDecoration = [style & 4 ? 'underline' : '', style & 8 ? 'line-through' : ''].join(' ').trim() || 'none';
  },

  PageInheritFont__deps: ['$Page'],
  PageInheritFont: function (element) {
    var css = Page.node(element).style;
    css.fontFamily = css.fontSize = css.fontWeight = css.fontStyle = css.textDecoration = '';
  },

  PageSetColors__deps: ['$Page'],
  PageSetColors: function (element, text, face) {
    var css = Page.node(element).style;
    css.color = Page.rgb(text);
    css.backgroundColor = Page.rgb(face);
  },

  PageSetDescription__deps: ['$Page'],
  PageSetDescription: function (element, text) {
    var record = Page.elements[element];
    var description = UTF8ToString(text);
    Page.describe(record.node, description);
  },

  PageSetItemDescription__deps: ['$Page'],
  PageSetItemDescription: function (element, index, text) {
    Page.describe(Page.items(Page.elements[element])[index].input, UTF8ToString(text));
  },

  PageLineHeight__deps: ['$Page'],
  PageLineHeight: function (element) {
    var line = Page.make('span', 'label');
    line.textContent = 'Ay';
    var font = Page.fontOf(Page.node(element));
    if (font) {
      ['fontFamily', 'fontSize', 'fontWeight', 'fontStyle'].forEach(function (name) { line.style[name] = font[name]; });
    }
    return Math.ceil(Page.measured(line).height);
  },

  PageFocusedPart__deps: ['$Page'],
  PageFocusedPart: function (element) {
    var record = Page.elements[element];
    var focus = Page.focusIn(record.node);
    if (!focus) return -1;
    if (record.kind === 4) {
      var items = Page.items(record);
      for (var i = 0; i < items.length; ++i) {
        if (items[i].input === focus) return i;
      }
    }
    return record.node.contains(focus) ? 0 : -1;
  },

  PageFocus__deps: ['$Page'],
  PageFocus: function (element, part) {
    var record = Page.elements[element];
    var node = record.kind === 4 ? (Page.items(record)[part] || {}).input : record.node;
    if (!node) return;
    var win = Page.windowOf(node);
    if (win) win.lastFocus = node;
    if (!Page.modal) node.focus();
  },

  PageSetText__deps: ['$Page'],
  PageSetText: function (element, text) {
    var record = Page.elements[element];
    var value = UTF8ToString(text);
    if (record.kind === 0) {
      record.caption.textContent = value;
      document.title = value;
    } else if (record.kind === 3) {
      Page.setCaption(record.text, value);
      var shortcut = record.text.getAttribute('aria-keyshortcuts');
      if (shortcut) record.node.setAttribute('aria-keyshortcuts', shortcut);
      else record.node.removeAttribute('aria-keyshortcuts');
      record.text.removeAttribute('aria-keyshortcuts');
    } else if (record.kind === 4) {
      record.legend.textContent = value;
      record.legend.hidden = !value;
    } else {
      Page.setCaption(record.node, value);
    }
  },

  PageSetWordWrap__deps: ['$Page'],
  PageSetWordWrap: function (element, wrap) {
    Page.node(element).classList.toggle('wrap', !!wrap);
  },

  PageTextExtent__deps: ['$Page'],
  PageTextExtent: function (element, wrap, width, size) {
    var extent = Page.measure(Page.node(element), wrap, width);
    HEAP32[size >> 2] = extent[0];
    HEAP32[(size >> 2) + 1] = extent[1];
  },

  PageSetLabelled__deps: ['$Page'],
  PageSetLabelled: function (label, control) {
    var node = Page.node(label);
    if (node.labelled) node.labelled.removeAttribute('aria-labelledby');
    node.labelled = control ? Page.node(control) : null;
    if (node.labelled) node.labelled.setAttribute('aria-labelledby', node.id);
  },

  PageSetGlyph__deps: ['$Page'],
  PageSetGlyph: function (element, glyph) {
    var record = Page.elements[element];
    if (record.glyph) record.glyph.remove();
    record.glyph = null;
    if (!glyph) return;
    var svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
    svg.setAttribute('viewBox', '0 0 16 16');
    svg.setAttribute('class', 'glyph');
    svg.setAttribute('aria-hidden', 'true');
    var path = document.createElementNS('http://www.w3.org/2000/svg', 'path');
    path.setAttribute('d', 'M4 4l8 8M12 4l-8 8');
    svg.appendChild(path);
    record.glyph = svg;
    record.node.insertBefore(svg, record.text);
  },

  PageAnimateClick__deps: ['$Page'],
  PageAnimateClick: function (element) {
    var record = Page.elements[element];
    record.node.classList.add('pressed');
    setTimeout(function () {
      record.node.classList.remove('pressed');
      Page.post(0, record.target);
    }, 100);
  },

  PageSetItems__deps: ['$Page'],
  PageSetItems: function (element, texts) {
    var record = Page.elements[element];
    Page.items(record).forEach(function (item) { item.label.remove(); });
    record.items = UTF8ToString(texts).split('\n').slice(0, -1).map(function (text, index) {
      var label = Page.make('label', 'item');
      var input = Page.make('input');
      input.type = 'radio';
      input.name = record.node.id;
      input.tabIndex = -1;
      var caption = Page.make('span');
      caption.textContent = text;
      label.append(input, caption);
      // The row decides what is chosen: the browser's own check is put back
      // and the row shows its choice when it has made it.
      input.addEventListener('click', function (event) {
        event.preventDefault();
        Page.post(1, record.target, index);
      });
      record.node.appendChild(label);
      return {label: label, input: input};
    });
  },

  PageShowChosen__deps: ['$Page'],
  PageShowChosen: function (element, index) {
    Page.items(Page.elements[element]).forEach(function (item, i) { item.input.checked = i === index; });
  },

  PageSetItemBounds__deps: ['$Page'],
  PageSetItemBounds: function (element, index, left, top, width, height) {
    Page.place(Page.items(Page.elements[element])[index].label.style, left, top, width, height);
  },

  PageSetTabItem__deps: ['$Page'],
  PageSetTabItem: function (element, index) {
    var record = Page.elements[element];
    record.tabItem = index;
    Page.items(record).forEach(function (item, i) {
      item.input.tabIndex = i === index ? record.orders[i] || 0 : -1;
    });
  },

  PageSetOuterBounds__deps: ['$Page'],
  PageSetOuterBounds: function (form, left, top, width, height) {
    var record = Page.elements[form];
    record.outer = [left, top, width, height];
    Page.place(record.node.style, left, top, width, height);
  },

  PageOuterBounds__deps: ['$Page'],
  PageOuterBounds: function (form, rect) {
    var outer = Page.elements[form].outer || [0, 0, 0, 0];
    for (var i = 0; i < 4; ++i) HEAP32[(rect >> 2) + i] = outer[i];
  },

  PageWorkArea: function (rect) {
    var root = document.documentElement;
    HEAP32[rect >> 2] = 0;
    HEAP32[(rect >> 2) + 1] = 0;
    HEAP32[(rect >> 2) + 2] = root.clientWidth;
    HEAP32[(rect >> 2) + 3] = root.clientHeight;
  },

  PageSetClientExtent__deps: ['$Page'],
  PageSetClientExtent: function (form, width, height) {
    var style = Page.elements[form].client.style;
    style.setProperty('--extent-width', width + 'px');
    style.setProperty('--extent-height', height + 'px');
  },

  PageSetTabStop__deps: ['$Page'],
  PageSetTabStop: function (element, part, order) {
    var record = Page.elements[element];
    if (record.kind === 4) {
      record.orders[part] = order;
      var item = Page.items(record)[part];
      if (item && part === (record.tabItem || 0)) item.input.tabIndex = order;
    } else {
      record.node.tabIndex = order || -1;
    }
  },

  PageShowForm__deps: ['$Page'],
  PageShowForm: function (form, placed, x, y, focus, focusPart) {
    var record = Page.elements[form];
    if (placed) {
      record.outer[0] = x;
      record.outer[1] = y;
      record.node.style.left = x + 'px';
      record.node.style.top = y + 'px';
    }
    // In place of the window the page drew ahead, in the same frame.
    document.querySelectorAll('#screen > .snapshot').forEach(function (picture) { picture.remove(); });
    record.node.hidden = false;
    record.visible = true;
    if (focus) _PageFocus(focus, focusPart);
    document.documentElement.classList.add('started');
    Page.takeHeld(record.node);
    if (!Page.listening) {
      Page.listening = true;
      window.addEventListener('resize', function () {
        if (!Page.queue.some(function (event) { return event[0] === 5; })) Page.post(5, 0);
      });
    }
  },

  PageVisible__deps: ['$Page'],
  PageVisible: function (form) {
    return Page.elements[form].visible ? 1 : 0;
  },

  PageCloseForm__deps: ['$Page'],
  PageCloseForm: function (form) {
    var record = Page.elements[form];
    record.node.hidden = true;
    record.visible = false;
  },

  PageSetTitle__deps: ['$Page'],
  PageSetTitle: function (title) {
    Page.title = UTF8ToString(title);
  },

  PageLoadIcon__deps: ['$Page'],
  PageLoadIcon: function () {
    Page.icon = document.querySelector('link[rel=icon]').href;
    Page.elements.forEach(function (record) {
      if (record && record.icon) record.icon.src = Page.icon;
    });
  },

  PageProgramFile__deps: ['malloc'],
  PageProgramFile: function () {
    var name = (document.currentScript || document.querySelector('script[src$=".js"]')).src.split('/').pop();
    var size = lengthBytesUTF8(name) + 1;
    var text = _malloc(size);
    stringToUTF8(name, text, size);
    return text;
  },

  PageReadResource__deps: ['malloc'],
  PageReadResource: function (name, limit, length, error) {
    var file = UTF8ToString(name).replace(/^:\//, '');
    var found = (Module.resources || {})[file];
    if (!found || found.error) {
      var reason = found ? found.error : 'not on the page';
      var size = lengthBytesUTF8(reason) + 1;
      var text = _malloc(size);
      stringToUTF8(reason, text, size);
      HEAP32[error >> 2] = text;
      return 0;
    }
    var bytes = found.bytes.subarray(0, limit);
    var copy = _malloc(bytes.length || 1);
    HEAPU8.set(bytes, copy);
    HEAP32[length >> 2] = bytes.length;
    return copy;
  },

  PageSystemColors__deps: ['$Page'],
  PageSystemColors: function (colors) {
    // Read once for every control, and again only when the scheme or forced
    // colours change: each reading is a style pass over the page.
    if (!Page.colors) {
      // A window's face is the page's own canvas, as a dialog's is on the
      // web: the browser's dark button face is a middle grey on which no
      // colour keeps its hue at 4.5:1.
      Page.colors = ['Field', 'FieldText', 'Canvas', 'CanvasText', 'Canvas'].map(Page.systemColor);
      Page.colors.push(matchMedia('(forced-colors: active)').matches ? 1 : 0);
      ['(prefers-color-scheme: dark)', '(forced-colors: active)'].forEach(function (query) {
        matchMedia(query).addEventListener('change', function () {
          Page.colors = null;
          Page.post(4, 0);
        });
      });
    }
    Page.colors.forEach(function (value, i) { HEAP32[(colors >> 2) + i] = value; });
  },

  PageShowBox__deps: ['$Page'],
  PageShowBox: function (title, text, description, owner) {
    var box = Page.make('dialog', 'box');
    var bar = Page.make('div', 'titlebar');
    var caption = Page.make('span', 'caption');
    caption.id = 'box-caption';
    caption.textContent = UTF8ToString(title) || Page.title;
    var close = Page.make('button', 'closebox');
    close.type = 'button';
    close.tabIndex = -1;
    close.setAttribute('aria-label', '\u0417\u0430\u043a\u0440\u044b\u0442\u044c');
    bar.append(caption, close);
    var message = Page.make('p', 'message');
    message.id = 'box-message';
    message.textContent = UTF8ToString(text);
    var ok = Page.make('button', 'button ok');
    ok.type = 'button';
    ok.textContent = 'OK';
    var buttons = Page.make('div', 'buttons');
    buttons.appendChild(ok);
    box.append(bar, message, buttons);
    box.setAttribute('aria-labelledby', caption.id);
    var said = UTF8ToString(description);
    // Heard with the box: the status of the window it stands over; else its text.
    if (said) box.setAttribute('aria-description', said);
    else box.setAttribute('aria-describedby', message.id);
    // Told to the program at once, not on the close event's later task.
    var done = function () {
      if (!box.open) return;
      box.close();
      box.remove();
      Page.modal = null;
      Page.post(6, 0);
    };
    ok.addEventListener('click', done);
    close.addEventListener('click', done);
    // OK is the only stop: the browser would take a click beside it or a
    // Tab off it to the box itself or to the page behind.
    box.addEventListener('mousedown', function (event) {
      if (event.target !== ok) {
        event.preventDefault();
        ok.focus();
      }
    });
    box.addEventListener('keydown', function (event) {
      if (event.key === 'Escape') {
        event.preventDefault();
        done();
      } else if (event.key === 'Tab') {
        event.preventDefault();
        ok.focus();
      } else if (event.key === 'Enter' && event.target !== ok) {
        event.preventDefault();
        done();
      }
    });
    box.addEventListener('cancel', function (event) {
      event.preventDefault();
      done();
    });
    document.body.appendChild(box);
    Page.modal = box;
    box.showModal();
    ok.focus();
    // Centred on the viewport, unless that would hide the panels of the
    // window it stands over: then beside them, where there is more room.
    var win = Page.node(owner);
    var rect = box.getBoundingClientRect();
    var panels = win ? Array.prototype.slice.call(win.querySelectorAll('.panel')) : [];
    panels.forEach(function (panel) {
      var under = panel.getBoundingClientRect();
      if (rect.bottom <= under.top || rect.top >= under.bottom || rect.right <= under.left || rect.left >= under.right) return;
      var above = under.top, below = innerHeight - under.bottom;
      var top = above >= below ? Math.max(0, under.top - rect.height - 8) : under.bottom + 8;
      box.style.margin = '0 auto';
      box.style.top = top + 'px';
      rect = box.getBoundingClientRect();
    });
  },

  PageNextEvent__deps: ['$Page'],
  PageNextEvent: function (event) {
    // From here on the window takes input: the time is kept for whoever measures it.
    if (!Page.ready) {
      Page.ready = true;
      performance.mark('halfbottle-ready');
    }
    return Asyncify.handleSleep(function (wakeUp) {
      Page.wake = function (next) {
        HEAP32[event >> 2] = next[0];
        HEAP32[(event >> 2) + 1] = next[1];
        HEAP32[(event >> 2) + 2] = next[2];
        HEAP32[(event >> 2) + 3] = next[3];
        wakeUp();
      };
      Page.deliver();
    });
  },

  PageEnded__deps: ['$Page'],
  PageEnded: function (status) {
    document.documentElement.dataset.exitStatus = status;
    var note = document.getElementById('ended');
    note.hidden = false;
    note.querySelector('button').focus();
  }
});
