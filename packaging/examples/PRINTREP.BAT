@ECHO OFF
REM PRINTREP.BAT: prints a report on the Linux printer with kestor under dosemu2.
REM   PRINTREP FILE [SIZE] [L or P]
REM FILE is the Linux name of the report, for example /srv/ludar/REPORT.TXT: kestor
REM runs on the Linux side and neither sees DOS drive letters nor changes letter case.
REM kestor reads its settings (KESTOR.SES) from the Linux folder set with unix -d, and
REM deletes the report once the printer has accepted it.
IF "%1"=="" GOTO USAGE
unix -d /srv/ludar
unix kestor %1 %2 %3
GOTO END
:USAGE
ECHO Usage: PRINTREP FILE [SIZE] [L or P]
:END
