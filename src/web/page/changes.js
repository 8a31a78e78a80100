// What the conversion changed in the recipes, listed by kind under each
// result: every rewrite that dropped or changed what was typed, with the
// recipe it belongs to, and the whole list to save. Everything from the
// export is shown as text, as page.js shows it (shownText).
'use strict';

// The line of one change, as the command line's list gives it: "Recipe 12,
// Beef Stew: 2 pints water became 2 pn Water: pn is a pinch".
function changeLine(change) {
  let line = 'Recipe ' + change.recipe;
  if (change.title) line += ', ' + change.title;
  line += ': ';
  if (change.typed) {
    line += change.typed;
    if (change.written) line += ' became ' + change.written;
    line += ': ';
  }
  return line + change.reason;
}

// The worker hands the texts over as bytes.
function changeTexts(change) {
  return {kind: change.kind, recipe: shownText(change.recipe),
    title: shownText(change.title), typed: shownText(change.typed),
    written: shownText(change.written), reason: shownText(change.reason)};
}

function showChanges(item, changes) {
  const box = item.querySelector('.result-changes');
  const total = changes.counts.reduce((sum, count) => sum + (count || 0), 0);
  const heading = document.createElement('h4');
  box.append(heading);
  box.hidden = false;
  if (total === 0) {
    heading.textContent = 'Nothing in your recipes had to be cut or ' +
        'rewritten.';
    return;
  }
  heading.textContent = plural(total, 'change', 'changes') +
      ' in your recipes: look at these before you import';
  if (total > changes.listed.length) {
    const note = document.createElement('p');
    note.textContent = 'The first ' + changes.listed.length + ' are listed ' +
        'here; the list of changes has them all.';
    box.append(note);
  }
  changes.counts.forEach((count, kind) => {
    if (!count) return;
    const group = document.createElement('details');
    group.className = 'change-kind';
    const summary = document.createElement('summary');
    summary.textContent = shownText(changes.headings[kind]) + ': ' + count;
    group.append(summary);
    const list = document.createElement('ol');
    for (const change of changes.listed) {
      if (change.kind !== kind) continue;
      const entry = document.createElement('li');
      entry.textContent = changeLine(changeTexts(change));
      list.append(entry);
    }
    group.append(list);
    box.append(group);
  });
  // Saved as the result's other files are (page.js, save).
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'save-changes';
  button.dataset.name = kept.get(item).names.changes;
  button.textContent = 'Save the list of changes';
  button.addEventListener('click', () => save(item, 'changes'));
  const actions = document.createElement('p');
  actions.append(button);
  box.append(actions);
}
