; KESTOR.COM: hands a DOS program's KESTOR call to kestor-watch on the Linux side and waits for it.
;
; The request goes into the spool folder: the folder named by the DOS variable KESTOR_SPOOL, else
; the folder this program was started from. A name is reserved there with "create unique file"
; (the empty file NAME stays until the answer is read, so no second caller can take the same
; name), the request is written whole to NAME.TMP, closed and renamed to NAME.REQ; only then can
; the watcher see it. The watcher takes it by renaming it away and, when kestor is done with the
; report, leaves NAME.ANS: "0" done, "2 reason" refused.
;
; ERRORLEVEL: 0 kestor is done; 1 nobody took the request within 5 s (withdrawn, report kept) or
; it could not be written; 2 refused; 3 Esc ended the wait.
;
; Request (code page 866 bytes, each line ended by CR LF):
;   KESTOR 1
;   C:\CURRENT\FOLDER       the current drive and folder
;    REPORT.TXT 12 L        the command tail as DOS gave it
        cpu     8086
        org     100h

TAKE_TICKS      equ     91              ; 5 s of 18.2 ticks
POLL_MICROS     equ     4000            ; one wait between looks for the answer

start:
        cld
        call    find_spool
        call    build_request

        ; Reserve a name: DOS creates NAME in the spool folder and writes its path back.
        mov     ah, 5Ah
        xor     cx, cx
        mov     dx, base
        int     21h
        jc      cannot_write
        mov     bx, ax
        mov     ah, 3Eh
        int     21h
        mov     byte [reserved], 1
        ; base_end -> the 0 after NAME
        mov     di, base
        call    str_end
        mov     [base_end], di

        ; An answer left under this name is from an older caller: not ours.
        mov     si, ext_ans
        mov     dx, name_ans
        call    make_name
        mov     ah, 41h
        int     21h

        ; Write the request whole to NAME.TMP, close it, then rename it to NAME.REQ.
        mov     si, ext_tmp
        mov     dx, name_tmp
        call    make_name
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        jc      cannot_write
        mov     bx, ax
        mov     ah, 40h
        mov     cx, [req_len]
        mov     dx, request
        int     21h
        jc      write_failed
        cmp     ax, cx
        jne     write_failed
        mov     ah, 3Eh
        int     21h
        jc      cannot_write_tmp
        mov     si, ext_req
        mov     dx, name_req
        call    make_name
        mov     dx, name_tmp
        mov     di, name_req
        push    ds
        pop     es
        mov     ah, 56h
        int     21h
        jc      cannot_write_tmp

        ; Wait for the answer; withdraw the request if nobody takes it in time.
        call    ticks
        mov     [start_tick], ax
wait_loop:
        mov     ax, 3D00h
        mov     dx, name_ans
        int     21h
        jnc     got_answer
        mov     ah, 01h                 ; a key waiting?
        int     16h
        jz      no_key
        mov     ah, 00h
        int     16h
        cmp     al, 1Bh
        je      escape
no_key:
        cmp     byte [taken], 1
        je      pause
        call    ticks
        sub     ax, [start_tick]
        cmp     ax, TAKE_TICKS
        jb      pause
        ; Deleting the request succeeds only while the watcher has not taken it.
        mov     ah, 41h
        mov     dx, name_req
        int     21h
        jnc     not_running
        mov     byte [taken], 1
pause:
        mov     ah, 86h                 ; BIOS wait, CX:DX microseconds
        xor     cx, cx
        mov     dx, POLL_MICROS
        int     15h
        jnc     wait_loop
        sti                             ; no BIOS wait: sleep until the next tick
        hlt
        jmp     wait_loop

got_answer:
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, answer_size - 1
        mov     dx, answer
        int     21h
        jnc     .read
        xor     ax, ax
.read:
        mov     si, ax
        mov     byte [answer + si], 0
        mov     ah, 3Eh
        int     21h
        mov     ah, 41h
        mov     dx, name_ans
        int     21h
        call    release
        cmp     byte [answer], '0'
        jne     refused
        mov     ax, 4C00h
        int     21h

refused:
        mov     dx, msg_refused
        call    print
        mov     si, answer
        cmp     byte [si], '2'
        jne     .line
        inc     si
        cmp     byte [si], ' '
        jne     .line
        inc     si
.line:
        ; One line: the answer's own line end is not printed.
        mov     di, si
.cut:
        mov     al, [di]
        or      al, al
        jz      .print
        cmp     al, 13
        je      .end
        cmp     al, 10
        je      .end
        inc     di
        jmp     .cut
.end:
        mov     byte [di], 0
.print:
        call    print_line
        mov     dx, msg_crlf
        call    print
        mov     ax, 4C02h
        int     21h

not_running:
        call    release
        mov     dx, msg_not_running
        call    print
        mov     ax, 4C01h
        int     21h

escape:
        cmp     byte [taken], 1
        je      .taken
        mov     ah, 41h
        mov     dx, name_req
        int     21h
        jc      .taken
        call    release
        mov     dx, msg_escape_withdrawn
        call    print
        mov     ax, 4C03h
        int     21h
.taken:
        ; The watcher has the request: the reserved name stays, so that its late answer can
        ; never be taken for another caller's.
        mov     dx, msg_escape
        call    print
        mov     ax, 4C03h
        int     21h

write_failed:
        mov     ah, 3Eh
        int     21h
cannot_write_tmp:
        mov     ah, 41h
        mov     dx, name_tmp
        int     21h
cannot_write:
        cmp     byte [reserved], 1
        jne     .say
        call    release
.say:
        mov     dx, msg_cannot_write
        call    print
        mov     si, spool
        call    print_line
        mov     dx, msg_crlf
        call    print
        mov     ax, 4C01h
        int     21h

; Deletes the reserved name.
release:
        mov     ah, 41h
        mov     dx, base
        int     21h
        ret

; AX = the low word of the BIOS tick count.
ticks:
        push    ds
        xor     ax, ax
        mov     ds, ax
        mov     ax, [046Ch]
        pop     ds
        ret

; DX = a $-less text ending in 0: writes it to standard output.
print:
        mov     si, dx
print_line:
        mov     di, si
        call    str_end
        mov     cx, di
        sub     cx, si
        mov     dx, si
        mov     bx, 1
        mov     ah, 40h
        int     21h
        ret

; DI -> a text ending in 0: DI -> its 0.
str_end:
        cmp     byte [di], 0
        je      .done
        inc     di
        jmp     str_end
.done:
        ret

; DX -> a name buffer, SI -> an extension ".XXX",0: the buffer gets the reserved path and it.
make_name:
        push    si
        mov     di, dx
        mov     si, base
        mov     cx, [base_end]
        sub     cx, si
        push    ds
        pop     es
        rep movsb
        pop     si
.ext:
        lodsb
        stosb
        or      al, al
        jnz     .ext
        ret

; spool and base <- the spool folder, ending in a backslash.
find_spool:
        mov     es, [2Ch]               ; the environment block
        xor     di, di
.var:
        cmp     byte [es:di], 0
        je      .own_folder
        mov     si, spool_var
        mov     bx, di
.cmp:
        lodsb
        or      al, al
        jz      .found
        cmp     al, [es:bx]
        jne     .next
        inc     bx
        jmp     .cmp
.next:
        cmp     byte [es:di], 0
        je      .skip0
        inc     di
        jmp     .next
.skip0:
        inc     di
        jmp     .var
.found:
        mov     si, bx
        call    copy_es_string
        jmp     .slash
.own_folder:
        ; After the variables' closing 0: a count, then this program's full path.
        add     di, 3
        mov     si, di
        call    copy_es_string
        ; Keep up to the last backslash.
        mov     di, spool
        mov     bx, spool
.last:
        mov     al, [di]
        or      al, al
        jz      .cut
        inc     di
        cmp     al, '\'
        jne     .last
        mov     bx, di
        jmp     .last
.cut:
        mov     byte [bx], 0
.slash:
        mov     di, spool
        call    str_end
        cmp     di, spool
        je      .end
        cmp     byte [di - 1], '\'
        je      .end
        cmp     byte [di - 1], ':'
        je      .end
        mov     word [di], '\'
.end:
        push    ds
        pop     es
        mov     si, spool
        mov     di, base
.copy:
        lodsb
        stosb
        or      al, al
        jnz     .copy
        ret

; ES:SI -> a text ending in 0: copies at most spool_size - 2 bytes of it into spool.
copy_es_string:
        mov     di, spool
        mov     cx, spool_size - 2
.next_byte:
        mov     al, [es:si]
        inc     si
        mov     [di], al
        or      al, al
        jz      .done
        inc     di
        loop    .next_byte
        mov     byte [di], 0
.done:
        ret

; request <- the header, the current drive and folder, the command tail; req_len its length.
build_request:
        push    ds
        pop     es
        mov     si, header
        mov     di, request
.head:
        lodsb
        or      al, al
        jz      .drive
        stosb
        jmp     .head
.drive:
        mov     ah, 19h
        int     21h
        add     al, 'A'
        stosb
        mov     ax, ':' + ('\' << 8)
        stosw
        mov     si, di
        mov     ah, 47h
        xor     dl, dl
        int     21h
        jnc     .folder
        mov     byte [si], 0
.folder:
        call    str_end
        mov     ax, 0A0Dh
        stosw
        mov     si, 81h
        xor     ch, ch
        mov     cl, [80h]
        cmp     cl, 126
        jbe     .tail
        mov     cl, 126
.tail:
        rep movsb
        mov     ax, 0A0Dh
        stosw
        sub     di, request
        mov     [req_len], di
        ret

header          db      'KESTOR 1', 13, 10, 0
spool_var       db      'KESTOR_SPOOL=', 0
ext_tmp         db      '.TMP', 0
ext_req         db      '.REQ', 0
ext_ans         db      '.ANS', 0
msg_crlf        db      13, 10, 0
msg_not_running db      'KESTOR: kestor is not running on the Linux side; nothing was printed.', 13, 10, 0
msg_refused     db      'KESTOR: refused: ', 0
msg_escape      db      'KESTOR: wait ended by Esc; kestor has the report.', 13, 10, 0
msg_escape_withdrawn db 'KESTOR: wait ended by Esc; nothing was printed.', 13, 10, 0
msg_cannot_write db     'KESTOR: the request cannot be written in ', 0
reserved        db      0
taken           db      0

section .bss
spool_size      equ     80
answer_size     equ     200
start_tick      resw    1
base_end        resw    1
req_len         resw    1
spool           resb    spool_size
base            resb    spool_size + 16
name_tmp        resb    spool_size + 16
name_req        resb    spool_size + 16
name_ans        resb    spool_size + 16
answer          resb    answer_size
request         resb    16 + 80 + 130
