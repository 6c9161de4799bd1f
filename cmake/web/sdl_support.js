// The emscripten library functions that SDL's own JavaScript calls (its audio resumes the audio
// context on input, its event callbacks call back into C). Emscripten's SDL port pulls them in; our
// SDL is built from Debian's source, so the link asks for them here.
mergeInto(LibraryManager.library, {
  kestrelle_sdl_support__deps: ['$autoResumeAudioContext', '$dynCall'],
  kestrelle_sdl_support: function () {},
});
