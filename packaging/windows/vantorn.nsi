; The Windows installer. packaging/windows/make-setup.sh builds it and defines VERSION (and
; FILE_VERSION, its four numbers), OUTFILE, FILES and UNFILES (what it installs and removes: the
; folder packaging/windows/stage.sh laid out) and, when the application's icon exists, ICON.

Unicode true
; The programs are 64-bit, and the default x86 stub does not even start under a 64-bit-only Wine.
Target amd64-unicode
; One stream with a window wider than a program, so that the window's copy of the core, which
; the command holds too, costs little.
SetCompressor /SOLID lzma
SetCompressorDictSize 32
RequestExecutionLevel admin
ManifestDPIAware true

!define PRODUCT "Vantorn Program"
; As the programs' version resources and the .deb name the makers.
!define PUBLISHER "Vantorn Program developers"
; The project's home, and the source whose front page is the README.
!define HOMEPAGE "https://vantorn.example"
!define README_URL "https://vantorn.example/source"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "${PRODUCT} ${VERSION}"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" InstallLocation

VIProductVersion "${FILE_VERSION}"
VIAddVersionKey ProductName "${PRODUCT}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey FileDescription "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey LegalCopyright "Copyright (C) the Vantorn Program developers; Apache License 2.0"

!include MUI2.nsh
!include LogicLib.nsh
!include WinMessages.nsh

!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE English

Var path
Var kept
Var entry
Var rest
Var at
Var char
Var first
Var guarded
Var running

; Sets $kept to $path without its entries naming $INSTDIR, which Windows compares without case and
; with or without a closing backslash. Every other entry stays as it was, empty ones too, so that
; an uninstall gives back the PATH the install found.
!macro PATH_WITHOUT_INSTDIR un
Function ${un}PathWithoutInstdir
  StrCpy $kept ""
  StrCpy $first 1
  StrCpy $rest $path
  ${Do}
    StrCpy $at 0
    ${Do}
      StrCpy $char $rest 1 $at
      ${If} $char == ""
      ${OrIf} $char == ";"
        ${ExitDo}
      ${EndIf}
      IntOp $at $at + 1
    ${Loop}
    StrCpy $entry $rest $at
    IntOp $at $at + 1
    StrCpy $rest $rest "" $at
    ${If} $entry != "$INSTDIR"
    ${AndIf} $entry != "$INSTDIR\"
      ${If} $first == 1
        StrCpy $kept $entry
        StrCpy $first 0
      ${Else}
        StrCpy $kept "$kept;$entry"
      ${EndIf}
    ${EndIf}
  ${LoopUntil} $char == ""
FunctionEnd

; Reads the machine PATH into $path, or sets the error flag when it cannot be changed safely: NSIS
; strings hold NSIS_MAX_STRLEN characters, and a longer PATH reads as an error (or would be cut),
; so writing anything back would lose the rest of it.
Function ${un}ReadMachinePath
  ClearErrors
  ReadRegStr $path HKLM "${ENVIRONMENT_KEY}" Path
  StrLen $at $path
  IntOp $at $at + 1
  ${If} $at >= ${NSIS_MAX_STRLEN}
    SetErrors
  ${EndIf}
  ${If} ${Errors}
    Call ${un}LeaveMachinePath
    SetErrors
  ${EndIf}
FunctionEnd

Function ${un}LeaveMachinePath
  DetailPrint "The machine PATH is too long to change here; it is left as it is."
  MessageBox MB_OK|MB_ICONEXCLAMATION "The machine PATH is too long for this installer to \
      change, so it is left as it is. Change it by hand: $INSTDIR" /SD IDOK
FunctionEnd

Function ${un}WriteMachinePath
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" Path $kept
  ; Running programs (Explorer, new Command Prompts) take the new PATH from this message.
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd
!macroend
!insertmacro PATH_WITHOUT_INSTDIR ""
!insertmacro PATH_WITHOUT_INSTDIR "un."

; ERROR_SHARING_VIOLATION: what a silent run ends with while a program of the folder runs.
!define EXIT_PROGRAM_RUNNING 32

; Sets $running to the programs of $INSTDIR that run now ("vantorn-program.exe", "vantorn.exe", or
; both joined by "and"), "" when none does. A running program's file cannot be replaced or
; removed: the run would leave it behind without a word. Matched by the whole path, so that a copy
; of the zip running elsewhere does not stop this folder's install.
!macro RUNNING_PROGRAMS un
Function ${un}RunningPrograms
  StrCpy $running ""
  StrCpy $7 ""
  StrCpy $8 ""
  ; TH32CS_SNAPPROCESS
  System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p .r0'
  ; A PROCESSENTRY32W: its size first, the process id at byte 8.
  System::Alloc 568
  Pop $1
  System::Call '*$1(i 568)'
  System::Call 'kernel32::Process32FirstW(p r0, p r1) i .r2'
  ${DoWhile} $2 != 0
    System::Call '*$1(i, i, i .r3)'
    ; PROCESS_QUERY_LIMITED_INFORMATION, which any process of the user's grants.
    System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r3) p .r4'
    ${If} $4 != 0
      System::Call 'kernel32::QueryFullProcessImageNameW(p r4, i 0, w .r5, *i ${NSIS_MAX_STRLEN}) i .r6'
      System::Call 'kernel32::CloseHandle(p r4)'
      ${If} $6 != 0
        ${If} $5 == "$INSTDIR\vantorn-program.exe"
          StrCpy $7 "vantorn-program.exe"
        ${ElseIf} $5 == "$INSTDIR\vantorn.exe"
          StrCpy $8 "vantorn.exe"
        ${EndIf}
      ${EndIf}
    ${EndIf}
    System::Call 'kernel32::Process32NextW(p r0, p r1) i .r2'
  ${Loop}
  System::Free $1
  System::Call 'kernel32::CloseHandle(p r0)'
  ${If} $7 != ""
  ${AndIf} $8 != ""
    StrCpy $running "$7 and $8"
  ${Else}
    StrCpy $running "$7$8"
  ${EndIf}
FunctionEnd
!macroend
!insertmacro RUNNING_PROGRAMS ""
!insertmacro RUNNING_PROGRAMS "un."

; Asks for the running programs of $INSTDIR to be closed until none runs; Cancel, or a silent run
; that finds one, ends the run before anything changed, with EXIT_PROGRAM_RUNNING.
!macro REFUSE_WHILE_RUNNING un what
  ${Do}
    Call ${un}RunningPrograms
    ${If} $running == ""
      ${ExitDo}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$running is running from \
        $INSTDIR, and ${what} while it runs. Close it, then choose Retry." /SD IDCANCEL IDRETRY`
      SetErrorLevel ${EXIT_PROGRAM_RUNNING}
      Quit
    ${EndIf}
  ${Loop}
!macroend

; Where UAC is off, RequestExecutionLevel cannot raise a run: without an administrator's rights
; every write to Program Files and HKLM would fail one by one.
!macro REFUSE_WITHOUT_ADMIN
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is installed for all users: run this as an \
        administrator." /SD IDOK
    ; ERROR_ELEVATION_REQUIRED
    SetErrorLevel 740
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro REFUSE_WITHOUT_ADMIN
  !insertmacro REFUSE_WHILE_RUNNING "" "${PRODUCT} cannot be updated"
FunctionEnd

; The folder goes on the machine PATH, where administrators run what it holds: whoever may add to
; it could plant a vantorn.exe or a DLL for them. Under Program Files it has the system's access;
; anywhere else (a folder under C:\ lets every user add to it) it is given the same before
; anything is put in it, which what it holds inherits: SYSTEM and the administrators change it,
; the users read and run it. $guarded is 1 when the folder has that access.
Function GuardInstallFolder
  StrCpy $guarded 1
  StrLen $at "$PROGRAMFILES64\"
  StrCpy $entry "$INSTDIR\" $at
  ${If} $entry == "$PROGRAMFILES64\"
    Return
  ${EndIf}
  StrCpy $guarded 0
  CreateDirectory "$INSTDIR"
  ; Owner the administrators; the list protected from what the folder above passes on.
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(\
      w "O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;GRGX;;;BU)", i 1, *p .r1, p 0) i .r0'
  ${If} $0 == 0
    Return
  ${EndIf}
  System::Call 'advapi32::GetSecurityDescriptorOwner(p r1, *p .r2, *i .r3) i .r0'
  System::Call 'advapi32::GetSecurityDescriptorDacl(p r1, *i .r3, *p .r4, *i .r5) i .r6'
  ${If} $0 != 0
  ${AndIf} $6 != 0
    ; OWNER, DACL and PROTECTED_DACL of SE_FILE_OBJECT; what the folder holds is given the same.
    System::Call 'advapi32::SetNamedSecurityInfoW(w "$INSTDIR", i 1, i 0x80000005, p r2, p 0, \
        p r4, p 0) i .r0'
    ${If} $0 == 0
      StrCpy $guarded 1
    ${EndIf}
  ${EndIf}
  System::Call 'kernel32::LocalFree(p r1)'
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  SetShellVarContext all
  Call GuardInstallFolder
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; The shortcut starts the window in its own folder.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\vantorn-program.exe"
  ; Windows has no program for a .md file by default; Notepad shows it as the text it is.
  CreateShortcut "$SMPROGRAMS\${PRODUCT} README.lnk" "$WINDIR\notepad.exe" '"$INSTDIR\README.md"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayName "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" URLInfoAbout "${HOMEPAGE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" HelpLink "${README_URL}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\vantorn-program.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoRepair 1
  SectionGetSize ${SecProgram} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" EstimatedSize $0
SectionEnd

Section "vantorn.exe on the PATH" SecPath
  ${If} $guarded != 1
    DetailPrint "$INSTDIR is left off the machine PATH: others may write to it."
    MessageBox MB_OK|MB_ICONEXCLAMATION "$INSTDIR is not put on the machine PATH: its access \
        could not be limited to the administrators, and a program others may write there would \
        run as whoever types vantorn.exe. Install into Program Files to have it on the PATH." \
        /SD IDOK
    Return
  ${EndIf}
  Call ReadMachinePath
  ${IfNot} ${Errors}
    Call PathWithoutInstdir
    ; Already there (an install over this one): nothing to add.
    ${If} $kept == $path
      ${If} $path == ""
        StrCpy $kept "$INSTDIR"
      ${Else}
        StrCpy $char $path 1 -1
        ${If} $char == ";"
          StrCpy $kept "$path$INSTDIR"
        ${Else}
          StrCpy $kept "$path;$INSTDIR"
        ${EndIf}
      ${EndIf}
      ; NSIS cuts a longer string without a word: written back, our entry would lose its end.
      StrLen $at $kept
      IntOp $at $at + 1
      ${If} $at >= ${NSIS_MAX_STRLEN}
        Call LeaveMachinePath
      ${Else}
        Call WriteMachinePath
      ${EndIf}
    ${EndIf}
  ${EndIf}
SectionEnd

Function un.onInit
  !insertmacro REFUSE_WITHOUT_ADMIN
  !insertmacro REFUSE_WHILE_RUNNING "un." "${PRODUCT} cannot be removed"
  SetShellVarContext all
FunctionEnd

; What the user made (the settings in %APPDATA%\vantorn, the journal and locks in
; %LOCALAPPDATA%\vantorn, the window's last folder under HKCU\Software\Vantorn Program, anything
; put in the program's folder) stays.
Section Uninstall
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT} README.lnk"
  Call un.ReadMachinePath
  ${IfNot} ${Errors}
    Call un.PathWithoutInstdir
    ${If} $kept != $path
      Call un.WriteMachinePath
    ${EndIf}
  ${EndIf}
  !include "${UNFILES}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
