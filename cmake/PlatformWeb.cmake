# The program as a web page: the same layer and Unit1 over the web widget
# set, linked into halfbottle.js and halfbottle.wasm, with the page, its
# service worker, its manifest, its icons and the form description beside
# them in page/, the folder to publish.
set(HALFBOTTLE_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set(web_sources ${PROJECT_SOURCE_DIR}/src/components/web)
set(web_resources ${PROJECT_SOURCE_DIR}/resources/web)

# A JavaScript exception is caught by a trampoline through the page around
# every call that may throw in a function that catches or cleans up: a few
# thousand trips while the form loads. Only the program's one catch, where a
# form that does not load is reported, and the window's constructor, which
# takes what was half built off the application, get them; what the reader
# had made in between is left to the ending program. The compiler takes the
# functions by their mangled names alone: TApplication::CreateForm<TForm1>
# and both of TForm1's constructors.
set(HALFBOTTLE_WEB_CATCHING
    "-sEXCEPTION_CATCHING_ALLOWED=['_ZN12TApplication10CreateFormI6TForm1EEvRPT_','_ZN6TForm1C1EP7TObject','_ZN6TForm1C2EP7TObject']")
foreach(target formsyntax components unit1)
    target_compile_options(${target} PRIVATE ${HALFBOTTLE_WEB_CATCHING})
endforeach()

add_library(webwidgets OBJECT ${web_sources}/WebWidgetSet.cpp ${web_sources}/WebControls.cpp)
target_link_libraries(webwidgets PUBLIC components)
halfbottle_own_code(webwidgets)
target_compile_options(webwidgets PRIVATE ${HALFBOTTLE_WEB_CATCHING})

add_executable(halfbottle src/main.cpp)
target_link_libraries(halfbottle PRIVATE unit1 webwidgets)
halfbottle_own_code(halfbottle)
target_compile_options(halfbottle PRIVATE ${HALFBOTTLE_WEB_CATCHING})
# The message loop and the box's loop wait for the page's next event: the
# program's stack is put aside (ASYNCIFY) while the page has its turn. Only
# the functions that can be on the stack then are made able to, a third of
# the code's size less than all of them; one missing traps when it is
# reached, and the page's tests reach each way the box is opened from.
set(waiting_functions
    main __original_main TApplication::Run* web::* non-virtual*thunk*to*web::*
    TButton::Pressed* TButton::Click* TButton::EnterKey* TBitBtn::Click*
    TRadioGroup::ItemChosen* TRadioGroup::ArrowKey* TRadioGroup::SetItemIndex* TForm::KeyPressed*
    std::__2::function*TObject*operator* std::__2::__function::__value_func*TObject*operator*
    std::__2::__function::__func*form::*operator* void*published::Call*
    TForm1::* ShowMessage*)
list(JOIN waiting_functions "','" waiting_list)
# No file system: the form description comes from the page.
target_link_options(halfbottle PRIVATE
    "SHELL:--js-library ${web_sources}/Page.js"
    -sENVIRONMENT=web
    -sFILESYSTEM=0
    -sASYNCIFY
    "-sASYNCIFY_ONLY=['${waiting_list}']"
    "-sASYNCIFY_IMPORTS=['PageNextEvent']"
    -sEXIT_RUNTIME=0
    -sDYNAMIC_EXECUTION=0
    -sTEXTDECODER=2
    "-sINCOMING_MODULE_JS_API=['preRun','postRun','printErr','onAbort','resources','held']"
    $<$<NOT:$<CONFIG:Debug>>:-Os>)
set_property(TARGET halfbottle APPEND PROPERTY LINK_DEPENDS ${web_sources}/Page.js)
set_target_properties(halfbottle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HALFBOTTLE_PAGE_DIR})

# The page's own files, and the program's icon at the sizes browsers install it at.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(page_files)
foreach(file sw.js halfbottle.webmanifest)
    add_custom_command(OUTPUT ${HALFBOTTLE_PAGE_DIR}/${file}
        COMMAND ${CMAKE_COMMAND} -E copy ${web_resources}/${file} ${HALFBOTTLE_PAGE_DIR}/${file}
        DEPENDS ${web_resources}/${file} VERBATIM)
    list(APPEND page_files ${HALFBOTTLE_PAGE_DIR}/${file})
endforeach()
add_custom_command(OUTPUT ${HALFBOTTLE_PAGE_DIR}/Unit1.form
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/Unit1.form ${HALFBOTTLE_PAGE_DIR}/Unit1.form
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/Unit1.form VERBATIM)
add_custom_command(OUTPUT ${HALFBOTTLE_PAGE_DIR}/icon-32.png
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/desktop/halfbottle-32.png ${HALFBOTTLE_PAGE_DIR}/icon-32.png
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/desktop/halfbottle-32.png VERBATIM)
list(APPEND page_files ${HALFBOTTLE_PAGE_DIR}/Unit1.form ${HALFBOTTLE_PAGE_DIR}/icon-32.png)
foreach(size 192 512)
    add_custom_command(OUTPUT ${HALFBOTTLE_PAGE_DIR}/icon-${size}.png
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${HALFBOTTLE_PAGE_DIR}/icon-${size}.png
            ${PROJECT_SOURCE_DIR}/resources/desktop/halfbottle.svg
        DEPENDS ${PROJECT_SOURCE_DIR}/resources/desktop/halfbottle.svg VERBATIM)
    list(APPEND page_files ${HALFBOTTLE_PAGE_DIR}/icon-${size}.png)
endforeach()
# The page itself, with the window drawn ahead: the program's own window as
# it shows it in Chromium, painted from the markup before the program is
# loaded, and replaced by the program's when it is up.
find_program(HALFBOTTLE_CHROMIUM NAMES chromium PATHS /usr/lib/chromium NO_DEFAULT_PATH)
find_program(HALFBOTTLE_CHROMIUM NAMES chromium REQUIRED)
add_custom_command(OUTPUT ${HALFBOTTLE_PAGE_DIR}/index.html
    COMMAND ${CMAKE_COMMAND} -E env HALFBOTTLE_CHROMIUM=${HALFBOTTLE_CHROMIUM}
        /usr/bin/python3 ${PROJECT_SOURCE_DIR}/scripts/page_snapshot.py --template ${web_resources}/index.html
        --page ${HALFBOTTLE_PAGE_DIR} --output ${HALFBOTTLE_PAGE_DIR}/index.html
    DEPENDS halfbottle ${web_resources}/index.html ${page_files}
        ${PROJECT_SOURCE_DIR}/scripts/page_snapshot.py ${PROJECT_SOURCE_DIR}/tests/web/browser.py
    COMMENT "Drawing the page's window ahead" VERBATIM)
list(APPEND page_files ${HALFBOTTLE_PAGE_DIR}/index.html)
add_custom_target(page ALL DEPENDS ${page_files})
