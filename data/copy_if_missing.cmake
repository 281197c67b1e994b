# Puts a default settings file beside the programs only where none is there yet, so that
# a rebuild never overwrites a database the user has saved.
if(NOT EXISTS "${DST}")
  file(MAKE_DIRECTORY "${DST_DIR}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
