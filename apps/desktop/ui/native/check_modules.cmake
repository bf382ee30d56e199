# Fails the page build with a clear message when the npm packages are missing.
if(NOT EXISTS "${UI_DIR}/node_modules/.bin/vite")
  message(FATAL_ERROR "The page's npm packages are missing: run scripts/setup (npm ci in apps/desktop/ui).")
endif()
