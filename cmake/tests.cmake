# Tests of the real binary in real X windows under Xvfb, each file one CTest test; they share the
# stand-in's fixed loopback ports, so they never run at the same time. Then the tests of the scripts.
if(VORBIX_TESTS AND NOT WIN32)
  # The same program with an https service origin, for the untrusted-certificate case.
  set(VORBIX_TLS_ORIGIN "https://127.0.0.1:47813" CACHE STRING
      "The https service origin of the untrusted-certificate window test, on 127.0.0.1")
  set(tlsorigin "${VORBIX_TLS_ORIGIN}")
  vorbix_program(vorbix_tlsorigin "${tlsorigin}" "${VORBIX_SITE_ORIGIN}")

  set(windowpaths
      VORBIX=$<TARGET_FILE:vorbix>
      VORBIX_TLSORIGIN=$<TARGET_FILE:vorbix_tlsorigin>
      XKEYTAP=$<TARGET_FILE:xkeytap>
      WMCLOSE=$<TARGET_FILE:wmclose>
      FRAMELOG=$<TARGET_FILE:framelog>
      SERVICE_ORIGIN=${VORBIX_SERVICE_ORIGIN}
      SITE_ORIGIN=${VORBIX_SITE_ORIGIN}
      TLS_ORIGIN=${tlsorigin}
      STANDIN=${PROJECT_SOURCE_DIR}/tests/service/standin.py
      PYTHONDONTWRITEBYTECODE=1)
  set(windowtests startup look autocomplete update frames)
  foreach(name IN LISTS windowtests)
    add_test(NAME window_${name}
             COMMAND ${Python3_EXECUTABLE} -m unittest -v test_${name}
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/window)
    set_tests_properties(window_${name} PROPERTIES
      LABELS window
      RESOURCE_LOCK loopback
      TIMEOUT 150
      ENVIRONMENT "${windowpaths}")
  endforeach()

  # The scripts a newcomer meets first: setup on stand-ins for the package tools, the check of the ports.
  foreach(name IN ITEMS setup portcheck)
    add_test(NAME scripts_${name}
             COMMAND ${Python3_EXECUTABLE} -m unittest -v test_${name}
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/scripts)
    set_tests_properties(scripts_${name} PROPERTIES
      LABELS scripts
      TIMEOUT 60
      ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
  endforeach()
endif()
