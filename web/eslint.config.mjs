// The lint of the page's scripts (npm run lint in web/, and a test of the browser build): the
// recommended rules, and a few that keep these scripts as plain as the game's C++.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    rules: {
      eqeqeq: 'error',
      'no-shadow': 'error',
      'no-var': 'error',
      'prefer-const': 'error',
      'no-unused-vars': ['error', { caughtErrors: 'none' }],
    },
  },
  {
    // the page's modules; the runtime (travekon.js) and dpac.js are loaded by script elements
    files: ['page.js', 'page/**/*.js'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.browser, Module: 'readonly', TravekonDpac: 'readonly' },
    },
  },
  {
    files: ['**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: globals.node },
  },
];
