// The page's sound: a silent stand-in. The program opens the mixer at
// start-up and plays nothing; emscripten's Mix_OpenAudio would create the
// page's AudioContext for it, the longest task of the page's start (some
// 60 ms on a phone), and its SDL reads no SDL_AUDIODRIVER to be told
// otherwise. Here the mixer opens as asked, on no device: Mix_CloseAudio
// (emscripten's SDL_CloseAudio) finds no device open and does nothing. Given
// to the link with --js-library, after emscripten's SDL, whose Mix_OpenAudio
// it takes.
mergeInto(LibraryManager.library, {
  Mix_OpenAudio__deps: [],
  Mix_OpenAudio: function(frequency, format, channels, chunkSize) {
    return 0;
  }
});
