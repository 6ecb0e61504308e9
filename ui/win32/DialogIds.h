// The numbers of the dialog templates and their controls, for the resource
// script and the code (ui/win32/LorvikDlg.cpp holds them to DialogControl).
#pragma once

#define LORVIK_IDD_ABOUTBOX 100
#define LORVIK_IDD_MAIN 102
#define LORVIK_IDR_MAINFRAME 128
#define LORVIK_IDC_BROWSE 1000
#define LORVIK_IDC_RESULT 1001
#define LORVIK_IDC_FILE_LABEL 1002
#define LORVIK_IDC_FILENAME 1003
#define LORVIK_IDC_CHECK 1004
#define LORVIK_IDC_PRINT 1005
#define LORVIK_IDC_VERSION 1006
#define LORVIK_IDC_COPYRIGHT 1007
