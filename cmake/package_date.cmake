# Read by cpack before it packs: the package's dates come from the source,
# so that one tree packs to the same bytes however often and whenever it is
# packed. CPack's DEB generator stamps the ar members, and every entry of the
# control and data tarballs, with SOURCE_DATE_EPOCH when it is set (the
# gzipped documents carry no date: gzip -n). A value the caller sets wins;
# else the date of the source's last commit; else, in a tree without git
# (a source tarball), the date of the changelog's latest entry.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "")
  if(EXISTS "${CPACK_KOLV_SOURCE_DIR}/.git")
    execute_process(COMMAND git -C "${CPACK_KOLV_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    execute_process(COMMAND dpkg-parsechangelog -l "${CPACK_KOLV_SOURCE_DIR}/doc/changelog" -STimestamp
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no date for the package: no git commit, and dpkg-parsechangelog read no date from doc/changelog")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
