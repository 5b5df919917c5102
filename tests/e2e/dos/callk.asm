; CALLK.COM: starts a program by a direct EXEC, as a DOS program does, and ends with its ERRORLEVEL.
; CALLK PROGRAM WORDS... runs PROGRAM (a full file name, no PATH search) with " WORDS...".
        cpu     8086
        org     100h

start:
        cld
        mov     sp, stack_top
        ; Give back the memory beyond this program, so that the child has room.
        mov     ah, 4Ah
        mov     bx, (end_of_program - start + 100h + 15) / 16
        int     21h
        ; The program's name: the first word of the tail.
        mov     si, 81h
        xor     ch, ch
        mov     cl, [80h]
.skip:
        jcxz    .named
        cmp     byte [si], ' '
        jne     .name
        inc     si
        dec     cx
        jmp     .skip
.name:
        mov     di, program
.copy:
        jcxz    .named
        lodsb
        dec     cx
        cmp     al, ' '
        je      .back
        stosb
        jmp     .copy
.back:
        dec     si
        inc     cx
.named:
        mov     byte [di], 0
        ; The rest, with its leading blank, is the child's tail.
        mov     [tail], cl
        mov     di, tail + 1
        rep movsb
        mov     byte [di], 13
        mov     word [params + 2], tail
        mov     [params + 4], cs
        mov     word [params + 6], 5Ch
        mov     [params + 8], cs
        mov     word [params + 10], 6Ch
        mov     [params + 12], cs
        mov     ax, 4B00h
        mov     dx, program
        mov     bx, params
        int     21h
        jc      failed
        mov     ah, 4Dh
        int     21h
        mov     ah, 4Ch
        int     21h
failed:
        mov     dx, msg_failed
        mov     ah, 09h
        int     21h
        mov     ax, 4C09h
        int     21h

msg_failed      db      'CALLK: EXEC failed', 13, 10, '$'
params          dw      0, 0, 0, 0, 0, 0, 0
program         times 80 db 0
tail            times 130 db 0
                times 256 db 0
stack_top:
end_of_program:
