# Writes the AppStream metainfo from org.tavro.Tavro.metainfo.xml.in: the homepage and the
# screenshot only when there is a URL for them (a software centre fetches the picture from it).
# Included by resources/CMakeLists.txt; a test runs it with cmake -P to try other URLs.
# In: TAVRO_METAINFO_IN, TAVRO_METAINFO_OUT, PROJECT_VERSION, TAVRO_RELEASE_DATE, TAVRO_HOMEPAGE,
# TAVRO_SCREENSHOT_URL (defaults to docs/window.png under the homepage).
set(TAVRO_METAINFO_URLS "")
if(TAVRO_HOMEPAGE)
  string(APPEND TAVRO_METAINFO_URLS "  <url type=\"homepage\">${TAVRO_HOMEPAGE}</url>\n")
  if(NOT TAVRO_SCREENSHOT_URL)
    string(REGEX REPLACE "/+$" "" home "${TAVRO_HOMEPAGE}")
    set(TAVRO_SCREENSHOT_URL "${home}/docs/window.png")
  endif()
endif()
if(TAVRO_SCREENSHOT_URL)
  string(APPEND TAVRO_METAINFO_URLS "  <screenshots>\n    <screenshot type=\"default\">\n"
    "      <caption>The window holding an open file, its waveform shown</caption>\n"
    "      <image>${TAVRO_SCREENSHOT_URL}</image>\n    </screenshot>\n  </screenshots>\n")
endif()
configure_file(${TAVRO_METAINFO_IN} ${TAVRO_METAINFO_OUT} @ONLY)
