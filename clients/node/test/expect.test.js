// What the MCP server remembers of the controls it showed, and the "expect" it adds from it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ShownControls, parseListing } from '../lib/expect.js';

test('a listing line gives its id and its label without position or state', () => {
  assert.deepEqual(parseListing('[7] Button "Send" at (1204,688) disabled'), [7, 'Button "Send"']);
  assert.deepEqual(parseListing('[12] Edit at (412,88)'), [12, 'Edit']);
  assert.deepEqual(parseListing('[3] Text "at (1,2) is here" at (5,6)'), [3, 'Text "at (1,2) is here"']);
  assert.equal(parseListing('(no control matches — take a screenshot and look)'), null);
});

test('ids follow the server: a tree read renumbers, searches add, a restart forgets', () => {
  const shown = new ShownControls();
  shown.learn('get_accessibility_tree', {}, { elements: '[1] Button "Send" at (1,1)\n[2] Edit "To" at (2,2)' });
  shown.learn('find_element', { query: 'cc' }, { matches: '[3] Edit "Cc" at (3,3)' });
  assert.deepEqual(shown.withExpect('click_element', { id: 1 }), { id: 1, expect: 'Button "Send"' });
  assert.deepEqual(shown.withExpect('type_into', { id: '3', text: 'x' }), { id: '3', text: 'x', expect: 'Edit "Cc"' });
  // The agent's own expect stands; other tools and unknown ids are passed as they are.
  assert.deepEqual(shown.withExpect('set_value', { id: 2, value: 'a', expect: 'Edit' }), { id: 2, value: 'a', expect: 'Edit' });
  assert.deepEqual(shown.withExpect('click_element', { id: 9 }), { id: 9 });
  assert.deepEqual(shown.withExpect('click', { id: 1 }), { id: 1 });

  shown.learn('get_accessibility_tree', {}, { elements: '[1] Button "Discard" at (1,1)' });
  assert.deepEqual(shown.withExpect('click_element', { id: 1 }), { id: 1, expect: 'Button "Discard"' });
  assert.deepEqual(shown.withExpect('click_element', { id: 3 }), { id: 3 });
  shown.learn('wait_for', { condition: 'element' }, { met: true, afterMs: 5, matches: '[2] Button "Send" at (1,1)' });
  assert.deepEqual(shown.withExpect('click_element', { id: 2 }), { id: 2, expect: 'Button "Send"' });
  shown.forget();
  assert.deepEqual(shown.withExpect('click_element', { id: 2 }), { id: 2 });
});
