# The one interface target that every ScaleDesk target links: language level,
# warnings, sanitizers and the Qt definitions that keep string conversions explicit.
add_library(scaledesk-settings INTERFACE)
target_compile_features(scaledesk-settings INTERFACE cxx_std_20)
target_compile_definitions(scaledesk-settings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    SCALEDESK_VERSION="${PROJECT_VERSION}")
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(scaledesk-settings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
        -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
    if(SCALEDESK_WERROR)
        target_compile_options(scaledesk-settings INTERFACE -Werror)
    endif()
    if(SCALEDESK_FUZZ)
        # Coverage for libFuzzer in every library the fuzz targets link, not only in the targets.
        target_compile_options(scaledesk-settings INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
        target_link_options(scaledesk-settings INTERFACE -fsanitize=address,undefined)
    endif()
    if(SCALEDESK_SANITIZE)
        target_compile_options(scaledesk-settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
            -fno-sanitize-recover=undefined)
        target_link_options(scaledesk-settings INTERFACE -fsanitize=address,undefined)
    endif()
elseif(MSVC)
    target_compile_options(scaledesk-settings INTERFACE /W4 /permissive- /utf-8)
    if(SCALEDESK_WERROR)
        target_compile_options(scaledesk-settings INTERFACE /WX)
    endif()
endif()

# scaledesk_add_test(NAME SOURCES ... [LIBS ...] [GUI])
# One QtTest executable registered with CTest. GUI tests run on the offscreen platform.
function(scaledesk_add_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE scaledesk-settings scaledesk-testsupport Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(env "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;SCALEDESK_DATA_DIR=${SCALEDESK_DATA_SOURCE_DIR}")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
