# The program needs the desktop libraries below. Without them configure stops here and names the
# Debian packages to install, instead of leaving the program's target out (which a newcomer only
# learns from "unknown target" at build time).
function(vorlix_require_desktop_packages)
  # pkg-config module, then the Debian package that provides it.
  set(modules
      gtk+-3.0 libgtk-3-dev
      webkit2gtk-4.1 libwebkit2gtk-4.1-dev
      libsoup-3.0 libsoup-3.0-dev
      x11 libx11-dev
      ayatana-appindicator3-0.1 libayatana-appindicator3-dev)
  set(missing)
  while(modules)
    list(POP_FRONT modules module package)
    string(MAKE_C_IDENTIFIER "VORLIX_PROBE_${module}" prefix)
    pkg_check_modules(${prefix} QUIET ${module})
    if(NOT ${prefix}_FOUND)
      list(APPEND missing "${package} (pkg-config: ${module})")
    endif()
  endwhile()
  if(missing)
    list(JOIN missing "\n  " listed)
    message(FATAL_ERROR "The program vorlix needs desktop libraries that are missing:\n  ${listed}\n"
                        "Install them with scripts/setup (as root, or it prints the apt-get "
                        "command to run), then configure again.")
  endif()
endfunction()
