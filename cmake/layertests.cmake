# The layers held twice: the include graph between the folders has no upward edge, and a source of a
# lower target that includes a higher layer's header does not compile with that target's include folders.
if(VORBIX_TESTS)
  add_test(NAME layers_graph COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/layers.py
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  add_test(NAME layers_script COMMAND ${Python3_EXECUTABLE} -m unittest -v test_layers
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/scripts)
  set_tests_properties(layers_script PROPERTIES ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
endif()

# The probes compile with GCC's or Clang's options.
if(VORBIX_TESTS AND NOT VORBIX_WHOLETREE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # target, header, whether a source of the target reaches it
  set(probes
      vorbix_text     text/utf8.h          reaches
      vorbix_text     platform/shell.h     fails
      vorbix_text     ui/widgets.h         fails
      vorbix_text     app/version.h        fails
      vorbix_platform platform/shell.h     reaches
      vorbix_platform ui/window.h          fails
      vorbix_platform app/version.h        fails
      vorbix_http     app/tasks.h          fails
      vorbix_uicore   text/utf8.h          reaches
      vorbix_uicore   app/version.h        fails
      vorbix_ui       platform/glentry.h   reaches
      vorbix_ui       ui/widgets.h         reaches
      vorbix_ui       app/version.h        fails
      vorbix_ui       app/look.h           fails
      vorbix_app      ui/widgets.h         reaches)
  while(probes)
    list(POP_FRONT probes target header outcome)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "layer probe of ${target}: no ${header} in the tree")
    endif()
    string(MAKE_C_IDENTIFIER "layers_${target}_${outcome}_${header}" name)
    set(probe ${PROJECT_BINARY_DIR}/layerprobes/${name}.cpp)
    file(CONFIGURE OUTPUT ${probe} CONTENT "#include \"${header}\"\n")
    add_test(NAME ${name}
             COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
                     "-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,;-I>" ${probe}
             COMMAND_EXPAND_LISTS)
    if(outcome STREQUAL fails)
      # The one error that counts: the header is not found, not any other fault of the probe.
      string(REPLACE "." "\\." pattern "${header}")
      set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${pattern}'?(: No such file| file not found)")
    endif()
  endwhile()
endif()
