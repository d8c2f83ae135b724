// What the web tests know of the show, read once from the facts the native
// build prints (tests/show-facts --json, from the program's own constants):
// the frames of a run, numbered from 1 as every test numbers them, in the
// order the program presents them (the title, the locating, the found hold,
// the result), and the name the test driver saves a frame under.
// tests/web/run.sh writes them to a file and names it in ORBITRAK_SHOW_FACTS.
import fs from 'node:fs';

function readFacts() {
  const file = process.env.ORBITRAK_SHOW_FACTS;
  if (!file) {
    console.error('ORBITRAK_SHOW_FACTS is not set: run the web tests with tests/web/run.sh WEB_BUILD_DIR ' +
                  'GP2X_BUILD_DIR, or name a file of GP2X_BUILD_DIR/tests/show-facts --json in it');
    process.exit(2);
  }
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (error) {
    console.error(`ORBITRAK_SHOW_FACTS: cannot read the show's facts from ${file}: ${error.message}`);
    process.exit(2);
  }
}

export const facts = readFacts();

// A fact the tests need; a build older than the tests lacks it.
function fact(name) {
  if (facts[name] === undefined) {
    console.error(`ORBITRAK_SHOW_FACTS: ${process.env.ORBITRAK_SHOW_FACTS} has no ${name}: ` +
                  'build the native build again');
    process.exit(2);
  }
  return facts[name];
}

export const titleFrame = fact('title_frame');
export const firstShowFrame = fact('first_show_frame');
export const lastLocatingFrame = fact('last_locating_frame');
export const halfwayLocatingFrame = fact('halfway_locating_frame');
export const midShowFrame = fact('mid_show_frame'); // one well into the locating, as the C++ tests take
export const firstFoundFrame = fact('first_found_frame');
export const lastShowFrame = fact('last_show_frame');
export const resultFrame = fact('result_frame');
const locatingFrameCount = fact('locating_frame_count');
const foundFrameCount = fact('found_frame_count');
const savedFrameFormat = fact('saved_frame_format');

// The frame of the locating `share` of the way through it (from 0 to 1: 0.5
// is halfway), and the same in the found hold.
export function locatingFrame(share) {
  return firstShowFrame - 1 + Math.round(share * locatingFrameCount);
}

export function foundFrame(share) {
  return firstFoundFrame - 1 + Math.round(share * foundFrameCount);
}

// The file a frame is saved as: the driver's printf format (its %0Nd) with
// the frame's number.
export function savedFrameName(number) {
  return savedFrameFormat.replace(/%0?(\d*)d/, (_, digits) => String(number).padStart(Number(digits), '0'));
}
