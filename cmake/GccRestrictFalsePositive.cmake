# GCC 12 warns -Wrestrict inside std::string when, with optimisation, it inlines the copy of a
# short literal into a string ("x" + std::string(s), or s = "."): the warning names
# __builtin_memcpy in char_traits.h with sizes near 2^63, which no call here can reach (GCC
# bugs 105329 and 105651, fixed in GCC 13). Only the files where a release build meets it are
# exempted, only for GCC 12, so the warning still guards every other file. Included after the
# folders that declare the targets.
function(vorlix_restrict_false_positive dir)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/${dir}/ OUTPUT_VARIABLE files)
  set_property(SOURCE ${files} DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}
               APPEND PROPERTY COMPILE_OPTIONS -Wno-restrict)
endfunction()

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  vorlix_restrict_false_positive(libs/platform-integration src/fake/clipboard.cpp)
  vorlix_restrict_false_positive(libs/workflow-engine src/record_reader.cpp src/flow_run.cpp
                                 src/render_command.cpp)
  vorlix_restrict_false_positive(apps/desktop/native shell/accelerator.cpp)
endif()
