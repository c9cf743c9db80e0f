# The game's page in headless Chromium (tools/web/run.sh; each case serves the page,
# starts a browser of its own and ends it).
set(LUMORA_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/web)
set(LUMORA_WEB_RUN ${PROJECT_SOURCE_DIR}/tools/web/run.sh --dir ${LUMORA_WEB_PAGE_DIR})
set(browser_work ${CMAKE_CURRENT_BINARY_DIR}/work_browser)
file(MAKE_DIRECTORY ${browser_work})

# The runner's own test: arguments, files, screenshots, exit codes, aborts, hangs, keys,
# the click, the isolation message and the browser's storage, with a small program.
add_test(NAME web/Runner.SelfTest COMMAND ${PROJECT_SOURCE_DIR}/tools/web/selftest.sh)
set_tests_properties(web/Runner.SelfTest PROPERTIES TIMEOUT 900 RESOURCE_LOCK chromium
  ENVIRONMENT "LUMORA_WEB_PREFIX=${LUMORA_WEB_PREFIX};LUMORA_WEB_SELFTEST_DIR=${CMAKE_BINARY_DIR}/selftest")

# A player's page waits for "Click to play", starts on the click and runs the game.
add_test(NAME web/Browser.ThePageStartsOnAClickAndRunsTheGame
  COMMAND ${LUMORA_WEB_RUN} --timeout 300 --click -- --deterministic --frames 120
    --screenshot 120:${browser_work}/clicked.png
  WORKING_DIRECTORY ${browser_work})
# Served without the cross-origin isolation headers, the page says what it needs (and
# the runner exits with 3) instead of showing a blank canvas.
add_test(NAME web/Browser.WithoutIsolationHeadersThePageSaysWhatItNeeds
  COMMAND ${LUMORA_WEB_RUN} --timeout 120 --without-isolation -- --frames 10
  WORKING_DIRECTORY ${browser_work})
set_tests_properties(web/Browser.WithoutIsolationHeadersThePageSaysWhatItNeeds PROPERTIES
  WILL_FAIL FALSE PASS_REGULAR_EXPRESSION "Cross-Origin-Embedder-Policy")

# Real key presses from the browser enter a book from the main menu.
add_test(NAME web/Browser.RealKeyPressesEnterABookFromTheMenu
  COMMAND ${PROJECT_SOURCE_DIR}/tests/web/real_keys.py --dir ${LUMORA_WEB_PAGE_DIR} --work ${browser_work}/web_real_keys)

# Settings chosen in the page are there after a reload (the browser's storage).
add_test(NAME web/Browser.SettingsSurviveAReload
  COMMAND ${PROJECT_SOURCE_DIR}/tests/web/settings_kept.py --dir ${LUMORA_WEB_PAGE_DIR}
    --work ${browser_work}/web_settings_kept)

# The books' recordings replayed in the browser, from the main menu through the first
# pages (the pictures and the moments the desktop's playthrough shows up to there).
# tests/web/playthrough.py --until <last frame> replays a whole book.
foreach(entry "book01=4300" "book02=3500")
  string(REGEX MATCH "^([a-z0-9]+)=([0-9]+)$" matched "${entry}")
  set(book ${CMAKE_MATCH_1})
  add_test(NAME web/Playthrough.${book}
    COMMAND ${PROJECT_SOURCE_DIR}/tests/web/playthrough.py --book ${book} --until ${CMAKE_MATCH_2}
      --dir ${LUMORA_WEB_PAGE_DIR} --work ${browser_work}/web_playthrough_${book})
  set_tests_properties(web/Playthrough.${book} PROPERTIES TIMEOUT 1500)
endforeach()

set_tests_properties(web/Browser.ThePageStartsOnAClickAndRunsTheGame
  web/Browser.WithoutIsolationHeadersThePageSaysWhatItNeeds web/Browser.SettingsSurviveAReload
  web/Browser.RealKeyPressesEnterABookFromTheMenu PROPERTIES TIMEOUT 600)
# One browser at a time: SwiftShader and the page's threads take every core.
set_tests_properties(web/Browser.ThePageStartsOnAClickAndRunsTheGame
  web/Browser.WithoutIsolationHeadersThePageSaysWhatItNeeds web/Browser.SettingsSurviveAReload
  web/Browser.RealKeyPressesEnterABookFromTheMenu web/Playthrough.book01 web/Playthrough.book02 PROPERTIES RESOURCE_LOCK chromium)
