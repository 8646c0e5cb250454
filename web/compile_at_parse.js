//# allFunctionsCalledOnLoad
// travekon.js's first lines (em++ --extern-pre-js): nearly every function of the runtime runs on
// the way to the first screen, so V8 compiles them all as it parses the script beside its
// download, not each at its first call on the page's own thread.
