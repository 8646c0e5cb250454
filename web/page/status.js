// The status line in the bar below the screen: what the page has to say.
const status = document.getElementById('status');

export function say(text) {
  status.textContent = text;
}

// A text followed by a link, or any other nodes.
export function sayWith(...nodes) {
  status.replaceChildren(...nodes);
}
