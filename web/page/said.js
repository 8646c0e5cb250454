// The text of what the picture shows, for a screen reader: the text screen's rows (the status
// row, the game's messages and prompts, the log and the results after the game) in a live
// region, said again whenever they change.
const said = document.getElementById('said');
let last = '';

export function mirror(lines) {
  const text = lines
    .split('\n')
    .map((l) => l.trim())
    .filter((l) => l !== '')
    .join('\n');
  if (text === last) return;
  last = text;
  said.textContent = text;
}
