# Platform seams: opening an address with the system shell and the OpenGL entry-point check, one file per platform.
if(WIN32)
  add_library(vorbix_platform STATIC platform/glentry.cpp platform/shell_win32.cpp platform/gllookup_win32.cpp)
  target_link_libraries(vorbix_platform PUBLIC opengl32)
else()
  add_library(vorbix_platform STATIC platform/glentry.cpp platform/shell_posix.cpp platform/gllookup_glfw.cpp)
  target_link_libraries(vorbix_platform PUBLIC PkgConfig::GLFW Threads::Threads)
endif()
vorbix_folders(vorbix_platform PUBLIC platform)

if(VORBIX_TESTS AND NOT WIN32)
  add_executable(platform_test tests/unit/shell_test.cpp tests/unit/glentry_test.cpp)
  target_link_libraries(platform_test PRIVATE vorbix_platform GTest::gtest_main)
  gtest_discover_tests(platform_test)

  # The committed name list must be what the generator makes of the registry.
  set(VORBIX_GL_REGISTRY /usr/share/khronos-api/gl.xml)
  if(EXISTS ${VORBIX_GL_REGISTRY})
    add_test(NAME gl32names_current
             COMMAND sh -c "\"$0\" \"$1\" \"$2\" | cmp - \"$3\"" ${Python3_EXECUTABLE}
                     ${PROJECT_SOURCE_DIR}/scripts/glnames.py ${VORBIX_GL_REGISTRY}
                     ${PROJECT_SOURCE_DIR}/platform/gl32names.inc)
  endif()
endif()
