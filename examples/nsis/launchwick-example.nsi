; An example installer for a product that ships the agent: it installs the agent, the DLL
; and lwctl in $INSTDIR\bin, the configuration and the status codes' catalog in
; $INSTDIR\dat, and registers and starts the agent's launch service through launchwick.dll.
; The uninstaller removes the service, then the files.
;
; Build: makensis -DLW_BIN=<dir with launchwick.dll, oagentservice.exe, lwctl.exe>
;                 -DLW_DAT=<dir with yosifs_msg.eng> [-DPRODUCT=<name>] [-DOUTFILE=<exe>]
;                 launchwick-example.nsi
; Run:   <setup>.exe [/S] [/USER=<user or DOMAIN\user> [/PASSWORD=<password>]] [/D=<dir>]
;        without /USER the service runs as the local system account only.
;
; Calling launchwick.dll with the System plug-in from this Unicode installer:
; - The launch-service functions have wide twins (suffix W) that take UTF-16 strings: pass
;   their strings as `w`. They are stdcall, the plug-in's default. For texts the ANSI code
;   page holds they leave the same service and record as the ANSI functions, so an
;   installer needs no ANSI route.
; - For an output string (`w .R2`) the plug-in allocates ${NSIS_MAX_STRLEN} characters, and
;   the W functions take sizes in characters: each call below passes that size, or states
;   why it suffices where the DLL takes no size.
; - The os_ functions are ANSI and cdecl: pass their strings as `m`, which the plug-in
;   converts to and from the ANSI code page (an output buffer holds ${NSIS_MAX_STRLEN}
;   bytes), and end each call in `?c`.
; - An `m` string cannot carry a character outside the ANSI code page: the plug-in turns it
;   into '?' or a look-alike ("é" becomes "e" on a Japanese system), silently. Folders,
;   accounts and passwords therefore go to the W functions only; see CheckInstDir for a
;   path given to an os_ function.

Unicode true
!include LogicLib.nsh
!include FileFunc.nsh

!ifndef LW_BIN
  !error "define LW_BIN: the directory holding launchwick.dll, oagentservice.exe and lwctl.exe"
!endif
!ifndef LW_DAT
  !error "define LW_DAT: the directory holding yosifs_msg.eng"
!endif
!ifndef PRODUCT
  !define PRODUCT "Launchwick Example"
!endif
!ifndef OUTFILE
  !define OUTFILE "launchwick-example-setup.exe"
!endif

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  ; The installer's own copy of the DLL, for the calls before and after the files are in place.
  InitPluginsDir
  File "/oname=$PLUGINSDIR\launchwick.dll" "${LW_BIN}\launchwick.dll"
  ; os_init_yos_ifs(const char *module_name): cdecl; null keeps the default module name.
  System::Call '$PLUGINSDIR\launchwick.dll::os_init_yos_ifs(p 0) ?c'
FunctionEnd

; Leaves 1 in $0 when $INSTDIR is a valid folder name, else 0.
; os_is_valid_win32_dir_name takes an ANSI string, which cannot hold a folder named in
; another script: as `m` it would be refused for its '?', or checked under a look-alike's
; name. Every character the check refuses (control characters and <>:"/\|?*) is ASCII,
; which every ANSI code page holds, so it is given the path with each character the code
; page lacks replaced by '_', a valid name character: it still sees every separator,
; reserved character and the drive. WC_NO_BEST_FIT_CHARS (0x400) keeps look-alikes out, so
; a full-width '＜', which is valid, never reaches the check as '<'.
Function CheckInstDir
  StrCpy $R8 "$INSTDIR"
  ; With UTF-8 as the ANSI code page (65001) every character survives, and the conversion
  ; would refuse a default character: the path goes as it is.
  System::Call 'kernel32::GetACP() i .r0'
  ${If} $0 = 65001
    StrCpy $R9 "$R8"
  ${Else}
    ; The ANSI form of a path longer than the ${NSIS_MAX_STRLEN}-byte buffer does not fit
    ; (0), and no folder may be that long: the file calls here take at most MAX_PATH.
    System::Call 'kernel32::WideCharToMultiByte(i 0, i 0x400, w R8, i -1, m .R9, i ${NSIS_MAX_STRLEN}, m "_", p 0) i .r0'
    ${If} $0 = 0
      Return
    ${EndIf}
  ${EndIf}
  ; os_is_valid_win32_dir_name(const char *path): cdecl, 1 or 0; takes no output buffer.
  System::Call '$PLUGINSDIR\launchwick.dll::os_is_valid_win32_dir_name(m R9) i .r0 ?c'
FunctionEnd

Function .onVerifyInstDir
  Call CheckInstDir
  ${If} $0 != 1
    Abort
  ${EndIf}
FunctionEnd

Section "Agent and its launch service"
  ; A silent installer shows no directory page, so .onVerifyInstDir never sees /D=.
  Call CheckInstDir
  ${If} $0 != 1
    DetailPrint "not a valid folder name: $INSTDIR"
    SetErrorLevel 2
    Abort
  ${EndIf}
  SetOutPath "$INSTDIR\bin"
  File "${LW_BIN}\oagentservice.exe"
  File "${LW_BIN}\launchwick.dll"
  File "${LW_BIN}\lwctl.exe"
  SetOutPath "$INSTDIR\dat"
  File "${LW_DAT}\yosifs_msg.eng"
  ; The service's names derive from ProductName: "<product>Agent".
  FileOpen $0 "$INSTDIR\dat\orv_agent.cfg" w
  FileWrite $0 "[Attributes]$\r$\nProductName=${PRODUCT}$\r$\n"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; os_get_os_lang(void): cdecl, no buffer.
  System::Call '$PLUGINSDIR\launchwick.dll::os_get_os_lang() i .r0 ?c'
  DetailPrint "system language id: $0"

  ${GetParameters} $R9
  ClearErrors
  ${GetOptions} $R9 "/USER=" $R0
  ${If} ${Errors}
    StrCpy $R0 ""
  ${EndIf}
  ClearErrors
  ${GetOptions} $R9 "/PASSWORD=" $R1
  ${If} ${Errors}
    StrCpy $R1 ""
  ${EndIf}

  StrCpy $R4 "$INSTDIR\bin"
  ${If} $R0 == ""
    ; InstallLaunchServiceExW(exe_dir, user, password, user_name_with_domain, ignored,
    ; flags): stdcall. user_name_with_domain needs 512 characters; the plug-in gives
    ; ${NSIS_MAX_STRLEN}.
    System::Call '$PLUGINSDIR\launchwick.dll::InstallLaunchServiceExW(w R4, p 0, p 0, w .R3, i 0, i 0) i .r0'
  ${Else}
    ; EncryptStringW(plain, out, out_size): stdcall, out_size in characters. A password the
    ; ANSI code page holds takes 8 + 2 * length + 1 characters, any other at most
    ; 24 + 6 * length: passwords up to (${NSIS_MAX_STRLEN} - 24) / 6 characters always fit
    ; the ${NSIS_MAX_STRLEN}-character buffer; a longer one may fail (-1), leaving it alone.
    System::Call '$PLUGINSDIR\launchwick.dll::EncryptStringW(w R1, w .R2, i ${NSIS_MAX_STRLEN}) i .r0'
    ${If} $0 != 0
      DetailPrint "the password is too long to scramble"
      SetErrorLevel 2
      Abort
    ${EndIf}
    ; As above, with the account and its scrambled password.
    System::Call '$PLUGINSDIR\launchwick.dll::InstallLaunchServiceExW(w R4, w R0, w R2, w .R3, i 0, i 0) i .r0'
  ${EndIf}
  ${If} $0 != 0
    DetailPrint "the launch service was not installed: see $TEMP\launchwickservice_install.log"
    SetErrorLevel 2
    Abort
  ${EndIf}
  ${If} $R0 != ""
    DetailPrint "the service's account: $R3"
  ${EndIf}

  ; IsServiceInstalledExW(install_root): stdcall, 1 or 0; takes no output buffer.
  StrCpy $R5 "$INSTDIR"
  System::Call '$PLUGINSDIR\launchwick.dll::IsServiceInstalledExW(w R5) i .r1'
  ${If} $1 != 1
    DetailPrint "the launch service does not answer after its installation"
    SetErrorLevel 2
    Abort
  ${EndIf}
  DetailPrint "installed and started the launch service ${PRODUCT}Agent"
SectionEnd

Section "Uninstall"
  ; A copy of the DLL outside $INSTDIR, so the installed one can be deleted.
  InitPluginsDir
  CopyFiles /SILENT "$INSTDIR\bin\launchwick.dll" "$PLUGINSDIR"
  ; RemoveLaunchServiceExW(exe_dir): stdcall, 0 or -1; takes no output buffer. It waits
  ; while the agent stops.
  StrCpy $R4 "$INSTDIR\bin"
  System::Call '$PLUGINSDIR\launchwick.dll::RemoveLaunchServiceExW(w R4) i .r0'
  ${If} $0 != 0
    DetailPrint "no launch service was removed (it was not installed)"
  ${EndIf}
  ; The agent's process may end a moment after its service reports stopped, later on a
  ; loaded machine: retry for a minute before leaving the file to the next restart.
  StrCpy $1 0
  ${Do}
    ClearErrors
    Delete "$INSTDIR\bin\oagentservice.exe"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
    ${If} $1 >= 120
      Delete /REBOOTOK "$INSTDIR\bin\oagentservice.exe"
      ${Break}
    ${EndIf}
    Sleep 500
  ${Loop}
  Delete "$INSTDIR\bin\launchwick.dll"
  Delete "$INSTDIR\bin\lwctl.exe"
  Delete "$INSTDIR\dat\yosifs_msg.eng"
  Delete "$INSTDIR\dat\orv_agent.cfg"
  RMDir "$INSTDIR\bin"
  RMDir "$INSTDIR\dat"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
