; The installer of Lorvik for Windows: for the current user, without
; administrator rights, into the user's own program folder, with a Start-menu
; entry and an uninstaller. Built by tools/build-windows.sh:
;   makensis -DVERSION=... -DSOURCE=<folder of the programs> -DOUTFILE=... lorvik.nsi
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION
  !error "VERSION is not given"
!endif
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lorvik"
; The publisher the list of installed programs shows is the maker, as the
; About box names it. Software\ZQBK stays the key of the program's settings
; (the remembered file lives under it), so that stored settings are found.

Name "Lorvik ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Lorvik"
InstallDirRegKey HKCU "Software\ZQBK\Lorvik" "InstallDir"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Lorvik"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${SOURCE}\lorvik.exe"
  File "${SOURCE}\lorvik-check.exe"
  File "${SOURCE}\lorvik-gen.exe"
  File "${SOURCE}\CTIMNE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Lorvik"
  CreateShortcut "$SMPROGRAMS\Lorvik\Lorvik.lnk" "$INSTDIR\lorvik.exe"
  CreateShortcut "$SMPROGRAMS\Lorvik\Odinstalovat Lorvik.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "Software\ZQBK\Lorvik" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Lorvik"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Zquarna, a.s."
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\lorvik.exe"
  Delete "$INSTDIR\lorvik-check.exe"
  Delete "$INSTDIR\lorvik-gen.exe"
  Delete "$INSTDIR\CTIMNE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Lorvik\Lorvik.lnk"
  Delete "$SMPROGRAMS\Lorvik\Odinstalovat Lorvik.lnk"
  RMDir "$SMPROGRAMS\Lorvik"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegValue HKCU "Software\ZQBK\Lorvik" "InstallDir"
SectionEnd
